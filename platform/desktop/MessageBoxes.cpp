// Message boxes as the desktop's own, shown modally and answered through
// the wait of the main thread.

#include <QMessageBox>
#include <QPushButton>

#include "platform/desktop/internal/Desktop.h"
#include "platform/user/User.h"

namespace desktop {
namespace {

struct Choice {
  QMessageBox::StandardButton button;
  int id;
};

std::vector<Choice> ChoicesOf(UINT type) {
  switch (type & 0xF) {
    case user::MB_OKCANCEL:
      return {{QMessageBox::Ok, user::IDOK}, {QMessageBox::Cancel, user::IDCANCEL}};
    case user::MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, user::IDABORT},
              {QMessageBox::Retry, user::IDRETRY},
              {QMessageBox::Ignore, user::IDIGNORE}};
    case user::MB_YESNOCANCEL:
      return {{QMessageBox::Yes, user::IDYES},
              {QMessageBox::No, user::IDNO},
              {QMessageBox::Cancel, user::IDCANCEL}};
    case user::MB_YESNO:
      return {{QMessageBox::Yes, user::IDYES}, {QMessageBox::No, user::IDNO}};
    case user::MB_RETRYCANCEL:
      return {{QMessageBox::Retry, user::IDRETRY}, {QMessageBox::Cancel, user::IDCANCEL}};
    default:
      return {{QMessageBox::Ok, user::IDOK}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case user::MB_ICONERROR:
      return QMessageBox::Critical;
    case user::MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case user::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

void DesktopPresentation::ShowMessageBox(HWND owner, const std::string& text,
                                         const std::string& caption, UINT type,
                                         std::function<void(int)> done) {
  // Not a child of the owner's widget: the owner is disabled while the box
  // is up, and a disabled widget disables its children.
  auto* box = new QMessageBox(IconOf(type), WidgetText(caption), WidgetText(text));
  const auto choices = ChoicesOf(type);
  for (const auto& choice : choices) {
    box->addButton(choice.button);
  }
  // Escape and the close box give the cancel answer where there is one,
  // else the only button's.
  const bool hasCancel = std::any_of(choices.begin(), choices.end(),
                                     [](const Choice& c) { return c.id == user::IDCANCEL; });
  box->setEscapeButton(hasCancel ? QMessageBox::Cancel : choices.back().button);
  box->setWindowModality(Qt::ApplicationModal);
  QObject::connect(box, &QMessageBox::finished, box, [this, box, choices, done](int) {
    const auto button = box->standardButton(box->clickedButton());
    int id = choices.front().id;
    for (const auto& choice : choices) {
      if (choice.button == button) {
        id = choice.id;
      }
    }
    Discard(box);
    done(id);
  });
  if (QWidget* ownerWidget = WidgetOf(owner)) {
    box->move(ownerWidget->geometry().center() - box->rect().center());
  }
  box->show();
}

}  // namespace desktop
