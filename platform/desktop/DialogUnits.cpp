// Dialog units on the desktop: the base units of the font dialogs are shown
// in, and the room a control's text takes as the toolkit draws it.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cctype>

#include "platform/desktop/internal/Desktop.h"
#include "platform/desktop/internal/Widgets.h"
#include "platform/user/Messages.h"

namespace desktop {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The rectangle of a button of `size` that the style draws its text in.
QRect ButtonTextRoom(DWORD style, const QString& text, SIZE size) {
  const DWORD type = style & user::BS_TYPEMASK;
  QStyleOptionButton option;
  option.rect = QRect(0, 0, size.cx, size.cy);
  option.text = text;
  option.fontMetrics = QFontMetrics(QApplication::font());
  option.state = QStyle::State_Enabled;
  // As the widgets are made: check boxes, and push buttons for the rest.
  if (type == user::BS_CHECKBOX || type == user::BS_AUTOCHECKBOX) {
    return QApplication::style()->subElementRect(QStyle::SE_CheckBoxContents, &option);
  }
  if (type == user::BS_DEFPUSHBUTTON) {
    option.features |= QStyleOptionButton::DefaultButton;
  }
  return QApplication::style()->subElementRect(QStyle::SE_PushButtonContents, &option);
}

}  // namespace

SIZE DesktopPresentation::DialogBaseUnits(const std::string&, int) {
  // Dialogs are shown in the desktop's own font, whatever font their
  // template names (the suite's name the old 8-point system font, which a
  // desktop does not have); they are laid out in its units. The width is
  // the average of the letters, rounded as dialog units always were; the
  // height that of a line as wrapped text is drawn, which is the font's
  // height rounded up from its ascent and descent together (rounded apart,
  // a line may be a pixel lower than the lines drawn).
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  constexpr int kLines = 8;
  const int drawn = metrics
                        .boundingRect(QRect(0, 0, 1 << 14, 1 << 14), Qt::AlignLeft | Qt::AlignTop,
                                      QStringLiteral("X\nX\nX\nX\nX\nX\nX\nX"))
                        .height();
  return SIZE{(letters / 26 + 1) / 2, std::max(metrics.height(), (drawn + kLines - 1) / kLines)};
}

bool DesktopPresentation::TextFits(const std::string& className, DWORD style,
                                   const std::string& text, SIZE size) {
  const std::string cls = Lower(className);
  if (text.empty() || !ShowsText(cls, style)) {
    return true;
  }
  const QFontMetrics metrics(QApplication::font());
  QRect room;
  QSize need;
  if (cls == "button") {
    const QString shown = WidgetText(text);
    room = ButtonTextRoom(style, shown, size);
    need = metrics.size(Qt::TextShowMnemonic, shown);
  } else {
    QLabel label;
    ShapeStaticText(&label, style);
    label.resize(size.cx, size.cy);
    room = label.contentsRect();
    need = metrics
               .boundingRect(room, static_cast<int>(label.alignment()) | Qt::TextWordWrap,
                             StaticText(text))
               .size();
  }
  return need.width() <= room.width() && need.height() <= room.height();
}

}  // namespace desktop
