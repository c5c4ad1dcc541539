// Widgets for windows: surfaces (top-level windows, dialogs and every class
// the desktop has no widget of its own for) and the built-in controls.

#include "platform/desktop/internal/Widgets.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include "platform/desktop/internal/Desktop.h"
#include "platform/user/DialogBox.h"
#include "platform/user/User.h"
#include "platform/user/WindowSurface.h"

namespace desktop {
namespace {

using user::Aspect;

// Holds the HWND on each made widget so HwndOf can map a widget back to its window. A widget whose
// property is cleared, as on destruction, stops being handled by the input filter.
constexpr const char* kHwndProperty = "varnexHwnd";

DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(user::GetWindowLongPtrA(hwnd, user::GWL_STYLE));
}

DWORD ExStyleOf(HWND hwnd) {
  return static_cast<DWORD>(user::GetWindowLongPtrA(hwnd, user::GWL_EXSTYLE));
}

// Lower-cased so comparisons against "button", "edit" and the like match whatever case the class
// was registered in. The name is limited to the 64-byte buffer.
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  user::GetClassNameA(hwnd, name, sizeof name);
  std::string lower = name;
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// Each coordinate is cut to 16 bits, so x = -1 becomes 0xFFFF in the low word.
LPARAM PointParam(const QPoint& point) {
  return static_cast<LPARAM>(
      user::MAKELPARAM(static_cast<WORD>(point.x()), static_cast<WORD>(point.y())));
}

// Posted, not sent, so the window's procedure runs later from its queue rather than inside the Qt
// handler that called this.
void Post(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  user::PostMessageA(hwnd, msg, wParam, lParam);
}

bool IsEditable(HWND hwnd) {
  return ClassOf(hwnd) == "edit" && (StyleOf(hwnd) & user::ES_READONLY) == 0;
}

// Keys and focus of every presented widget become the window's messages:
// Enter and Escape as WM_KEYDOWN (the dialog's OK and cancel), Alt+letter
// as WM_SYSCHAR (mnemonics), typed characters as WM_CHAR (an edit box
// takes them as text, a dialog as mnemonics).
class InputFilter final : public QObject {
 public:
  // One filter serves every widget and is never deleted, so widgets can keep it installed for
  // their whole life.
  static InputFilter* Get() {
    static auto* filter = new InputFilter;
    return filter;
  }

  // Widgets without an HWND pass through untouched. FocusIn moves the model's focus but is still
  // delivered to the widget.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const HWND hwnd = HwndOf(watched);
    if (hwnd == nullptr) {
      return false;
    }
    switch (event->type()) {
      case QEvent::FocusIn:
        user::SetFocus(hwnd);
        return false;
      case QEvent::KeyPress:
        return Key(hwnd, *static_cast<QKeyEvent*>(event));
      default:
        return false;
    }
  }

 private:
  // Order matters here. Enter and Escape are checked first. Backspace is posted only for an
  // editable edit, because its control character would otherwise be rejected by the below-0x20
  // test. Because printable characters return true, Qt edits never insert typed text themselves;
  // their text changes only when the model's text is synced back. A multi-byte UTF-8 character
  // posts one WM_CHAR per byte: "é" gives 0xC3, then 0xA9.
  static bool Key(HWND hwnd, const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      Post(hwnd, user::WM_KEYDOWN, user::VK_RETURN);
      return true;
    }
    if (key.key() == Qt::Key_Escape) {
      Post(hwnd, user::WM_KEYDOWN, user::VK_ESCAPE);
      return true;
    }
    const QByteArray text = key.text().toUtf8();
    if ((key.modifiers() & Qt::AltModifier) != 0 && key.key() >= Qt::Key_A &&
        key.key() <= Qt::Key_Z) {
      // Alt+B gives 'a' + 1 = 'b'; the letter is always lower case, whether or not Shift is held.
      Post(hwnd, user::WM_SYSCHAR,
           static_cast<WPARAM>('a') + static_cast<WPARAM>(key.key() - Qt::Key_A));
      return true;
    }
    if (key.key() == Qt::Key_Backspace && IsEditable(hwnd)) {
      Post(hwnd, user::WM_CHAR, 8);
      return true;
    }
    if (text.isEmpty() || static_cast<unsigned char>(text[0]) < 0x20 ||
        (key.modifiers() & Qt::ControlModifier) != 0) {
      return false;  // navigation keys stay the widget's
    }
    for (const char c : text) {
      Post(hwnd, user::WM_CHAR, static_cast<unsigned char>(c));
    }
    return true;
  }
};

// The surface of a window: what its procedure painted, and its mouse.
class SurfaceWidget : public QWidget {
 public:
  // Strong focus lets a surface take keyboard focus, so its keys reach the filter.
  SurfaceWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {
    setFocusPolicy(Qt::StrongFocus);
  }

  void SetImage(QImage image) {
    m_image = std::move(image);
    update();
  }

 protected:
  // With no image yet, the widget is filled with the dialog face colour, unpacked in the same byte
  // order as COLORREF pixels.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (m_image.isNull()) {
      const COLORREF face = user::kDialogFace;
      painter.fillRect(rect(),
                       QColor(static_cast<int>(face & 0xFF), static_cast<int>((face >> 8) & 0xFF),
                              static_cast<int>((face >> 16) & 0xFF)));
      return;
    }
    painter.drawImage(0, 0, m_image);
  }

  // Positions are in the widget's own coordinates. Only left and right buttons are posted; other
  // buttons are dropped.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      Post(m_hwnd, user::WM_LBUTTONDOWN, 1, PointParam(event->position().toPoint()));
    } else if (event->button() == Qt::RightButton) {
      Post(m_hwnd, user::WM_RBUTTONDOWN, 2, PointParam(event->position().toPoint()));
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      Post(m_hwnd, user::WM_LBUTTONUP, 0, PointParam(event->position().toPoint()));
    } else if (event->button() == Qt::RightButton) {
      Post(m_hwnd, user::WM_RBUTTONUP, 0, PointParam(event->position().toPoint()));
    }
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      Post(m_hwnd, user::WM_LBUTTONDBLCLK, 1, PointParam(event->position().toPoint()));
    }
  }

  // Protected so TopLevelWidget can post to the same window.
  HWND m_hwnd;

 private:
  QImage m_image;
};

// A top-level window: caption, frame, close box, system menu.
class TopLevelWidget final : public SurfaceWidget {
 public:
  // With no parent, the widget is its own top-level window.
  explicit TopLevelWidget(HWND hwnd) : SurfaceWidget(hwnd, nullptr) {}

  // Placement from the model must not come back as a move by the person.
  bool placing = false;

 protected:
  // Ignoring the event keeps the widget open. It goes away only if the model destroys the window.
  void closeEvent(QCloseEvent* event) override {
    // The close box is the system menu's close command; the window's
    // procedure decides.
    event->ignore();
    Post(m_hwnd, user::WM_SYSCOMMAND, user::SC_CLOSE);
  }

  // The popup is rebuilt from the model's system menu on each context click. An entry with id 0
  // and empty text becomes a separator. Each action posts WM_SYSCOMMAND with its item id; item
  // text is cut to 255 characters.
  void contextMenuEvent(QContextMenuEvent* event) override {
    const HMENU menu = user::GetSystemMenu(m_hwnd, FALSE);
    const int count = menu != nullptr ? user::GetMenuItemCount(menu) : 0;
    if (count <= 0) {
      return;
    }
    QMenu popup;
    for (int i = 0; i < count; ++i) {
      const UINT id = user::GetMenuItemID(menu, i);
      char text[256] = {};
      user::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, user::MF_BYPOSITION);
      if (id == 0 && text[0] == '\0') {
        popup.addSeparator();
        continue;
      }
      const HWND hwnd = m_hwnd;
      popup.addAction(WidgetText(text),
                      [hwnd, id] { Post(hwnd, user::WM_SYSCOMMAND, static_cast<WPARAM>(id)); });
    }
    popup.exec(event->globalPos());
  }

  // Minimised or restored by the person (the window manager's button, the
  // task bar): the window's procedure hears it as the system menu's command
  // and the model follows.
  void changeEvent(QEvent* event) override {
    // Nothing is posted while SyncTopLevel is placing the widget, or when the model's WS_MINIMIZE
    // already agrees, so changes made by the model don't echo back as commands.
    if (event->type() == QEvent::WindowStateChange && !placing) {
      const bool modelMinimised =
          (user::GetWindowLongPtrA(m_hwnd, user::GWL_STYLE) & user::WS_MINIMIZE) != 0;
      if (isMinimized() && !modelMinimised) {
        Post(m_hwnd, user::WM_SYSCOMMAND, user::SC_MINIMIZE);
      } else if (!isMinimized() && modelMinimised) {
        Post(m_hwnd, user::WM_SYSCOMMAND, user::SC_RESTORE);
      }
    }
    SurfaceWidget::changeEvent(event);
  }

  void moveEvent(QMoveEvent* event) override {
    // Moves before the widget is shown aren't reported. The flags limit the model update to
    // position alone.
    if (!placing && isVisible()) {
      const QPoint at = event->pos();
      user::SetWindowPos(m_hwnd, nullptr, at.x(), at.y(), 0, 0,
                         user::SWP_NOSIZE | user::SWP_NOZORDER | user::SWP_NOACTIVATE);
    }
  }

  void resizeEvent(QResizeEvent* event) override {
    // The new size goes to the model with its position and z-order kept.
    if (!placing && isVisible()) {
      const QSize size = event->size();
      user::SetWindowPos(m_hwnd, nullptr, 0, 0, size.width(), size.height(),
                         user::SWP_NOMOVE | user::SWP_NOZORDER | user::SWP_NOACTIVATE);
    }
  }
};

// All bits of WS_CAPTION must be set for a title bar. Without one the window is frameless, and its
// system menu and minimise box are ignored. No maximise button is ever offered.
Qt::WindowFlags TopLevelFlags(HWND hwnd) {
  const DWORD style = StyleOf(hwnd);
  Qt::WindowFlags flags = Qt::Window;
  if ((style & user::WS_CAPTION) == user::WS_CAPTION) {
    flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if ((style & user::WS_SYSMENU) != 0) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & user::WS_MINIMIZEBOX) != 0) {
      flags |= Qt::WindowMinimizeButtonHint;
    }
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  if ((ExStyleOf(hwnd) & user::WS_EX_TOPMOST) != 0) {
    flags |= Qt::WindowStaysOnTopHint;
  }
  return flags;
}

// A layered window's colour key: its pixels are neither shown nor clicked
// (the mask shapes the window and its input alike); its alpha the window's.
void ApplyColourKey(TopLevelWidget* widget, HWND hwnd) {
  // If the attributes can't be read, flags are zeroed, which means full opacity and no mask.
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  if (!user::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) {
    flags = 0;
  }
  // For example, alpha 128 gives an opacity of about 0.502.
  widget->setWindowOpacity((flags & user::LWA_ALPHA) != 0 ? alpha / 255.0 : 1.0);
  const QImage image = SurfaceImage(hwnd);
  if ((flags & user::LWA_COLORKEY) == 0 || image.isNull()) {
    widget->clearMask();
    return;
  }
  const QRgb keyColour = qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                              static_cast<int>((key >> 16) & 0xFF));
  // The runs of each row that are not the key.
  std::vector<QRect> runs;
  // Scans each row for runs of pixels that differ from the key. A row "KAAKKB", where K is the
  // key, gives runs (1,y,2,1) and (5,y,1,1). SurfaceImage builds RGB32 images, so their alpha of
  // 0xFF matches qRgb's.
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      if (row[x] == keyColour) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && row[x] != keyColour) {
        ++x;
      }
      runs.emplace_back(start, y, x - start, 1);
    }
  }
  // If every pixel is the key, the region is empty.
  QRegion shape;
  shape.setRects(runs.data(), static_cast<int>(runs.size()));
  widget->setMask(shape);
}

void SyncTopLevel(TopLevelWidget* widget, HWND hwnd, Aspect aspect) {
  const DWORD style = StyleOf(hwnd);
  switch (aspect) {
    case Aspect::kText:
      widget->setWindowTitle(WidgetText(WindowText(hwnd)));
      break;
    case Aspect::kStyle:
    case Aspect::kPlacement: {
      // The placing flag is raised around these changes so moveEvent, resizeEvent and changeEvent
      // don't send them back to the model.
      widget->placing = true;
      const Qt::WindowFlags flags = TopLevelFlags(hwnd);
      // Flags are set only when they differ, because setting them hides the window.
      if (widget->windowFlags() != flags) {
        // A change of flags hides the window; it comes back as it was.
        const bool shown = widget->isVisible();
        widget->setWindowFlags(flags);
        if (shown) {
          widget->show();
        }
      }
      const QRect geometry = WindowGeometry(hwnd);
      // An invalid geometry, such as from a failed rectangle read, is skipped, and an equal one
      // isn't set again.
      if (geometry.isValid() && geometry != widget->geometry()) {
        widget->setGeometry(geometry);
      }
      widget->placing = false;
      break;
    }
    case Aspect::kVisibility:
      widget->placing = true;
      // Hidden, minimised or normal, in that order of precedence. A topmost window is also raised
      // when shown normally.
      if ((style & user::WS_VISIBLE) == 0) {
        widget->hide();
      } else if ((style & user::WS_MINIMIZE) != 0) {
        widget->showMinimized();
      } else {
        widget->showNormal();
        if ((ExStyleOf(hwnd) & user::WS_EX_TOPMOST) != 0) {
          widget->raise();
        }
      }
      widget->placing = false;
      break;
    case Aspect::kEnabled:
      widget->setEnabled((style & user::WS_DISABLED) == 0);
      break;
    case Aspect::kIcon: {
      // A null or unreadable icon leaves the previous window icon in place.
      const auto icon =
          reinterpret_cast<HICON>(user::SendMessageA(hwnd, user::WM_QUERYDRAGICON, 0, 0));
      const QImage image = IconImage(icon);
      if (!image.isNull()) {
        widget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
      }
      break;
    }
    case Aspect::kSurface:
      // The mask is derived from the pixels, so it is rebuilt with each new surface.
      widget->SetImage(SurfaceImage(hwnd));
      ApplyColourKey(widget, hwnd);
      break;
    case Aspect::kState:
      break;
  }
  // A style change can alter the layered attributes, so the key is reapplied after the style and
  // placement handling.
  if (aspect == Aspect::kStyle) {
    ApplyColourKey(widget, hwnd);
  }
}

// Both check box types become QCheckBox; every other button type becomes a push button. A push
// button is default only for BS_DEFPUSHBUTTON and never becomes default on focus.
QWidget* MakeButton(HWND hwnd, QWidget* parent) {
  const DWORD type = StyleOf(hwnd) & user::BS_TYPEMASK;
  QAbstractButton* button = nullptr;
  if (type == user::BS_CHECKBOX || type == user::BS_AUTOCHECKBOX) {
    button = new QCheckBox(parent);
  } else {
    auto* push = new QPushButton(parent);
    push->setAutoDefault(false);
    push->setDefault(type == user::BS_DEFPUSHBUTTON);
    button = push;
  }
  // Qt has already toggled a checkable button by the time this runs. Syncing kState puts back the
  // model's check before the click is posted as WM_LBUTTONUP.
  QObject::connect(button, &QAbstractButton::clicked, button, [button, hwnd] {
    // The check state is the model's: it changes, if at all, when the
    // click reaches the button's procedure.
    if (button->isCheckable()) {
      Sync(button, hwnd, Aspect::kState);
    }
    Post(hwnd, user::WM_LBUTTONUP);
  });
  return button;
}

QWidget* MakeListBox(HWND hwnd, QWidget* parent) {
  auto* list = new QListWidget(parent);
  // Notifies only when the list has LBS_NOTIFY. It sends WM_COMMAND to the parent, with the
  // control id in the low word, the code in the high word and the list's HWND as lParam.
  const auto notify = [hwnd](WORD code) {
    if ((StyleOf(hwnd) & user::LBS_NOTIFY) != 0) {
      Post(user::GetParent(hwnd), user::WM_COMMAND,
           user::MAKEWPARAM(static_cast<WORD>(user::GetDlgCtrlID(hwnd)), code),
           reinterpret_cast<LPARAM>(hwnd));
    }
  };
  QObject::connect(list, &QListWidget::itemClicked, list, [list, hwnd, notify](QListWidgetItem*) {
    // The model's selection is set first, and only then is the change notified.
    Post(hwnd, user::LB_SETCURSEL, static_cast<WPARAM>(list->currentRow()));
    notify(user::LBN_SELCHANGE);
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                   [notify](QListWidgetItem*) { notify(user::LBN_DBLCLK); });
  return list;
}

bool IsIconStatic(HWND hwnd) {
  return ClassOf(hwnd) == "static" && (StyleOf(hwnd) & user::SS_TYPEMASK) == user::SS_ICON;
}

// A static is made as one of three kinds: an icon label, a rectangle or frame from the inclusive
// SS_BLACKRECT..SS_WHITEFRAME range, or a text label. Types from SS_BLACKFRAME on get a plain box;
// the rectangles get no frame. Frames let clicks through to what lies beneath.
QWidget* MakeStatic(HWND hwnd, QWidget* parent) {
  const DWORD type = StyleOf(hwnd) & user::SS_TYPEMASK;
  if (type == user::SS_ICON) {
    // Its text names the icon; the label shows the icon alone.
    auto* icon = new QLabel(parent);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return icon;
  }
  if (type >= user::SS_BLACKRECT && type <= user::SS_WHITEFRAME) {
    // Frames are drawn over what the dialog painted below them.
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(type >= user::SS_BLACKFRAME ? QFrame::Box | QFrame::Plain
                                                     : QFrame::NoFrame);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
  }
  auto* label = new QLabel(parent);
  ShapeStaticText(label, StyleOf(hwnd));
  return label;
}

// Multi-line edits don't wrap; single-line edits use QLineEdit. Both follow ES_READONLY.
QWidget* MakeEdit(HWND hwnd, QWidget* parent) {
  const bool readOnly = (StyleOf(hwnd) & user::ES_READONLY) != 0;
  if ((StyleOf(hwnd) & user::ES_MULTILINE) != 0) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(readOnly);
  return edit;
}

// Mnemonic ampersands are the model's; a label shows them as Qt does.
QString LabelText(HWND hwnd) {
  return WidgetText(WindowText(hwnd));
}

void SyncIcon(QLabel* label, HWND hwnd) {
  // A null image clears the label rather than keeping the old pixmap.
  const auto icon = reinterpret_cast<HICON>(user::SendMessageA(hwnd, user::STM_GETICON, 0, 0));
  const QImage image = IconImage(icon);
  if (image.isNull()) {
    label->clear();
  } else {
    label->setPixmap(QPixmap::fromImage(image));
  }
}

// Icon statics are skipped because their text names the icon. Buttons take the raw text, so Qt
// treats "&" as a mnemonic; labels go through StaticText. Edits are set only when their text
// differs.
void SyncText(QWidget* widget, HWND hwnd) {
  if (IsIconStatic(hwnd)) {
    return;
  }
  const QString text = LabelText(hwnd);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(StaticText(WindowText(hwnd)));
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (line->text() != text) {
      line->setText(text);
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    QString lines = text;
    // "a\r\nb" becomes "a\nb", matching what QPlainTextEdit returns, so an unchanged text compares
    // equal.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (plain->toPlainText() != lines) {
      plain->setPlainText(lines);
    }
  }
}

// Signals are blocked so model-driven updates don't come back as clicks or selections. The list is
// rebuilt in full on every sync. A negative text length is clamped to zero, and each item is cut
// at its first null byte. A current selection of -1 leaves no row current.
void SyncState(QWidget* widget, HWND hwnd) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
    const QSignalBlocker quiet(button);
    button->setChecked(user::SendMessageA(hwnd, user::BM_GETCHECK, 0, 0) == user::BST_CHECKED);
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QSignalBlocker quiet(list);
    list->clear();
    const auto count = static_cast<int>(user::SendMessageA(hwnd, user::LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const auto length = user::SendMessageA(hwnd, user::LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      std::string item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
      user::SendMessageA(hwnd, user::LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(item.data()));
      list->addItem(WidgetText(item.c_str()));
    }
    list->setCurrentRow(static_cast<int>(user::SendMessageA(hwnd, user::LB_GETCURSEL, 0, 0)));
  }
}

}  // namespace

// Expects a lower-case class name. It returns true for every button, and for statics other than
// icons and the rectangle and frame range.
bool ShowsText(const std::string& className, DWORD style) {
  if (className == "button") {
    return true;
  }
  const DWORD type = style & user::SS_TYPEMASK;
  return className == "static" && type != user::SS_ICON &&
         (type < user::SS_BLACKRECT || type > user::SS_WHITEFRAME);
}

// The same shaping is used when text is measured, so measured room matches what is shown.
void ShapeStaticText(QLabel* label, DWORD style) {
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if ((style & user::SS_SUNKEN) != 0) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
}

// "&&" is held as \x01 while single ampersands are removed. For example, "Save && &Quit" becomes
// "Save & Quit".
QString StaticText(const std::string& text) {
  // Labels take "&" literally unless it marks a mnemonic.
  QString shown = WidgetText(text);
  shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  shown.remove(QLatin1Char('&'));
  shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return shown;
}

HWND HwndOf(const QObject* widget) {
  const QVariant value = widget != nullptr ? widget->property(kHwndProperty) : QVariant();
  // A null widget or a missing property gives nullptr.
  return value.isValid() ? reinterpret_cast<HWND>(value.value<quintptr>()) : nullptr;
}

// A widget with no parent is always top-level, whatever its class. The filter and property are set
// before any sync. Visibility is synced last, so a widget appears only after its geometry, text
// and surface are in place.
QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  QWidget* widget = nullptr;
  if (parent == nullptr) {
    widget = new TopLevelWidget(hwnd);
  } else {
    const std::string cls = ClassOf(hwnd);
    if (cls == "button") {
      widget = MakeButton(hwnd, parent);
    } else if (cls == "edit") {
      widget = MakeEdit(hwnd, parent);
    } else if (cls == "listbox") {
      widget = MakeListBox(hwnd, parent);
    } else if (cls == "static") {
      widget = MakeStatic(hwnd, parent);
    } else {
      widget = new SurfaceWidget(hwnd, parent);
    }
  }
  widget->setProperty(kHwndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
  widget->installEventFilter(InputFilter::Get());
  for (const Aspect aspect :
       {Aspect::kStyle, Aspect::kText, Aspect::kPlacement, Aspect::kEnabled, Aspect::kState,
        Aspect::kIcon, Aspect::kSurface, Aspect::kVisibility}) {
    Sync(widget, hwnd, aspect);
  }
  return widget;
}

void Sync(QWidget* widget, HWND hwnd, Aspect aspect) {
  // Top-level widgets get their own handling. For children, style and placement both just reset
  // geometry. A surface image goes only to surface widgets, and an icon only to icon statics.
  if (auto* top = dynamic_cast<TopLevelWidget*>(widget)) {
    SyncTopLevel(top, hwnd, aspect);
    return;
  }
  const DWORD style = StyleOf(hwnd);
  switch (aspect) {
    case Aspect::kText:
      SyncText(widget, hwnd);
      break;
    case Aspect::kVisibility:
      widget->setVisible((style & user::WS_VISIBLE) != 0);
      break;
    case Aspect::kPlacement:
    case Aspect::kStyle:
      widget->setGeometry(WindowGeometry(hwnd));
      break;
    case Aspect::kEnabled:
      widget->setEnabled((style & user::WS_DISABLED) == 0);
      break;
    case Aspect::kState:
      SyncState(widget, hwnd);
      break;
    case Aspect::kSurface:
      if (auto* surface = dynamic_cast<SurfaceWidget*>(widget)) {
        surface->SetImage(SurfaceImage(hwnd));
      }
      break;
    case Aspect::kIcon:
      if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && IsIconStatic(hwnd)) {
        SyncIcon(label, hwnd);
      }
      break;
  }
}

}  // namespace desktop
