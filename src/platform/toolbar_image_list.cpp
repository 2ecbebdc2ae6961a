#include "platform/toolbar_image_list.h"

#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <cctype>

#include "platform/toolbar_icons.h"

namespace krvn::platform {

namespace {

const char* const kTagProperty = "tag";
const char* const kDropDownProperty = "krvnDropDown";

std::string UpperToolbarImageList(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

QString Text(const std::string& s) {
  // Hints come from the message files and the toolbar files in Windows-1252.
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (unsigned char c : s) out.append(QChar(c));
  return out.trimmed();
}

}  // namespace

TUserImageList::TUserImageList(QToolBar* toolbar, IconSettings settings)
    : toolbar_(toolbar), settings_(std::move(settings)) {
  if (toolbar_) {
    toolbar_->setIconSize(QSize(settings_.size, settings_.size));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
}

TUserImageList::~TUserImageList() {
  if (!toolbar_) return;
  const auto items = toolbar_->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    toolbar_->removeAction(*it);
    delete *it;
  }
}

int TUserImageList::IconIndex(const std::string& nameIn) {
  std::string name = nameIn;
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t") + 1);
  if (name.empty()) name = "_Default";
  const std::string key = UpperToolbarImageList(name);
  const auto it = std::find(names_.begin(), names_.end(), key);
  if (it != names_.end()) return static_cast<int>(it - names_.begin());
  const QImage image = IconLoad(name, settings_.folder, settings_.size, false, settings_.externalFirst);
  names_.push_back(key);
  icons_.push_back(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  return static_cast<int>(icons_.size()) - 1;
}

QIcon TUserImageList::Icon(int index) const {
  return index >= 0 && index < ImageCount() ? icons_[static_cast<size_t>(index)] : QIcon();
}

int32_t TUserImageList::Tag(const QAction* item) { return item ? item->property(kTagProperty).toInt() : 0; }
void TUserImageList::SetTag(QAction* item, int32_t tag) { item->setProperty(kTagProperty, tag); }

int TUserImageList::ItemCount() const { return toolbar_ ? static_cast<int>(toolbar_->actions().size()) : 0; }

QAction* TUserImageList::Item(int index) const {
  if (!toolbar_ || index < 0 || index >= ItemCount()) return nullptr;
  return toolbar_->actions().at(index);
}

void TUserImageList::Connect(QAction* item, Click click) {
  QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
  if (click) QObject::connect(item, &QAction::triggered, item, [item, click] { click(item); });
}

QAction* TUserImageList::SetItem(QMenu* parent, int index, Click click, const std::string& hint, int32_t tag) {
  QAction* item = nullptr;
  if (parent) {
    item = new QAction(parent);
    parent->addAction(item);
  } else if (index < ItemCount() && !Item(index)->isSeparator()) {
    item = Item(index);
  } else {
    item = new QAction(toolbar_);
    if (index < ItemCount()) toolbar_->insertAction(Item(index), item);
    else toolbar_->addAction(item);
  }
  item->setToolTip(Text(hint));
  item->setStatusTip(Text(hint));
  item->setText(Text(hint));
  item->setVisible(true);
  item->setEnabled(true);
  item->setCheckable(false);
  item->setIcon(QIcon());
  SetTag(item, tag);
  Connect(item, std::move(click));
  return item;
}

QAction* TUserImageList::AddButton(int index, int32_t tag, Click click, const std::string& icon,
                                   const std::string& hint) {
  QAction* item = SetItem(nullptr, index, std::move(click), hint, tag);
  item->setIcon(Icon(IconIndex(icon)));
  return item;
}

QAction* TUserImageList::AddDropDown(int index, int32_t tag, Click click, const std::string& icon,
                                     const std::string& hint, bool split) {
  auto* item = new QAction(toolbar_);
  item->setMenu(new QMenu(toolbar_));
  item->setProperty(kDropDownProperty, true);
  if (index < ItemCount()) toolbar_->insertAction(Item(index), item);
  else toolbar_->addAction(item);
  item->setToolTip(Text(hint));
  item->setText(Text(hint));
  SetTag(item, tag);
  Connect(item, std::move(click));
  item->setIcon(Icon(IconIndex(icon)));
  SetDropDownSplit(item, split);
  return item;
}

void TUserImageList::SetDropDownSplit(QAction* item, bool split) {
  if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(item)))
    button->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
  item->setProperty("split", split);
}

QAction* TUserImageList::AddSubItem(int index, int32_t tag, Click click, const std::string& icon,
                                    const std::string& hint, int32_t subTag) {
  QAction* owner = index < ItemCount() ? Item(index) : AddDropDown(index, tag, nullptr, icon, hint, false);
  if (!owner->menu()) owner->setMenu(new QMenu(toolbar_));
  QAction* child = SetItem(owner->menu(), 0, std::move(click), hint, subTag);
  child->setIcon(Icon(IconIndex(icon)));
  return child;
}

QAction* TUserImageList::AddListSeparator(QAction* dropDown) {
  if (!dropDown->menu()) dropDown->setMenu(new QMenu(toolbar_));
  return dropDown->menu()->addSeparator();
}

QAction* TUserImageList::InsertSeparator(int index) {
  if (index < ItemCount()) return toolbar_->insertSeparator(Item(index));
  return toolbar_->addSeparator();
}

QAction* TUserImageList::AddWidget(QWidget* widget) { return toolbar_->addWidget(widget); }

void TUserImageList::HideFrom(int n) {
  for (int i = ItemCount() - 1; i >= std::max(0, n); --i) Item(i)->setVisible(false);
}

void TUserImageList::DropTrailingSeparator() {
  if (QAction* last = Item(ItemCount() - 1); last && last->isSeparator()) {
    toolbar_->removeAction(last);
    delete last;
  }
}

void TUserImageList::FreeItems() {
  if (!toolbar_) return;
  const auto items = toolbar_->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QAction* a = *it;
    if (a->isSeparator() || a->property(kDropDownProperty).toBool()) {
      // A drop-down may be the one whose click loads the new file.
      toolbar_->removeAction(a);
      if (QMenu* m = a->menu()) m->deleteLater();
      a->deleteLater();
    }
  }
}

}  // namespace krvn::platform
