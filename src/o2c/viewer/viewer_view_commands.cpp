// The object viewer's saved-view commands and the tree of views and schemes
// in the tool window: the tree mirrors the views menu and the schemes menu,
// its popup offers the view and scheme commands of the node under the
// mouse, and the commands go to the view manager.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "core/short_strings.h"
#include "controls/name_entry_dialog.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/render_dialogs.h"
#include "o2c/viewer/slide_show.h"
#include "o2c/viewer/view_manager.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr int32_t kMsgViewsRoot = 6851, kMsgSchemesRoot = 6877;
constexpr int32_t kNameRenameView = 2, kNameChooseView = 4;

std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

QList<QAction*> Items(QMenu* m) { return m ? m->actions() : QList<QAction*>(); }

// The absolute index of a node: roots and children in display order.
int AbsoluteIndex(QTreeWidget* tree, QTreeWidgetItem* node) {
  int index = 0;
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = tree->topLevelItem(r);
    if (root == node) return index;
    ++index;
    for (int c = 0; c < root->childCount(); ++c, ++index)
      if (root->child(c) == node) return index;
  }
  return -1;
}

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int wanted) {
  int index = 0;
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = tree->topLevelItem(r);
    if (index++ == wanted) return root;
    for (int c = 0; c < root->childCount(); ++c)
      if (index++ == wanted) return root->child(c);
  }
  return nullptr;
}

}  // namespace

void TfObjViewer::BuildViewTree(QDockWidget* dock) {
  auto* layout = new QVBoxLayout(dock->widget());
  layout->setContentsMargins(2, 2, 2, 2);
  TreeView = new QTreeWidget(dock->widget());
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  // The tool window keeps the size the layout gives it.
  TreeView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout->addWidget(TreeView);
}

void TfObjViewer::ConnectViewCommands() {
  auto on = [this](const char* name, auto fn) {
    if (QAction* a = Item(name)) connect(a, &QAction::triggered, this, fn);
  };
  if (QAction* a = Item("mAddView")) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  on("mAddView", [this] { mAddViewClick(); });
  on("mPopUpViewAdd", [this] { mAddViewClick(); });
  on("mUpdateView", [this] { mUpdateViewClick(false); });
  on("mPopUpViewUpdate", [this] { mUpdateViewClick(true); });
  on("mPopUpDeleteView", [this] { mPopUpDeleteViewClick(); });
  on("mPopUpRenameView", [this] { mPopUpRenameViewClick(); });
  on("mManageViews", [this] { mManageViewsClick(); });
  on("mPopUpViewManager", [this] { mManageViewsClick(); });
  on("mPlayAllViews", [this] { mPlayAllViewsClick(); });
  on("mBatchViews", [this] { mBatchViewsClick(); });
  on("mWebPublish", [this] { mWebPublishClick(); });
  on("mSaveImage", [this] { mSaveImageClick(); });
  on("mCopy", [this] { mCopyClick(false); });
  on("mCopyRaytrace", [this] { mCopyClick(true); });
  on("mCopyHTML", [this] { mpCopyHTMLClick(); });
  on("mSaveObject", [this] { mSaveObjectClick(); });
  on("mSaveTextures", [this] { mSaveTexturesClick(); });
  on("mInfo", [this] { mInfoClick(); });
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { TreeViewContextMenu(at); });
  // The popup's actions read the node only while they run.
  connect(PopupMenuTreeView, &QMenu::aboutToHide, this, [this] {
    QMetaObject::invokeMethod(this, [this] { FTreeNodeIndex = -1; }, Qt::QueuedConnection);
  });
  ClearTreeViewItems();
  EnableDisableViewMenuItems();
}

// ---- the tree ---------------------------------------------------------------------------------

void TfObjViewer::ClearTreeViewItems() {
  const QSignalBlocker block(TreeView);
  TreeView->clear();
  // The roots share their texts with menu items: a tree shows no hot keys.
  for (const int32_t root : {kMsgViewsRoot, kMsgSchemesRoot}) {
    std::string text = msg_get(root);
    std::erase(text, '&');
    TreeView->addTopLevelItem(new QTreeWidgetItem(QStringList(platform::Cp1252ToQString(text))));
  }
}

void TfObjViewer::AddNode2Tree(bool underSchemes, const std::string& caption, int image) {
  QTreeWidgetItem* root = TreeView->topLevelItem(underSchemes ? 1 : 0);
  if (!root) return;
  auto* node = new QTreeWidgetItem(root, QStringList(platform::Cp1252ToQString(caption)));
  node->setData(0, Qt::UserRole, image);
  if (image >= 0) node->setIcon(0, style()->standardIcon(underSchemes ? QStyle::SP_FileDialogDetailedView
                                                                      : QStyle::SP_FileDialogContentsView));
}

void TfObjViewer::TreeViewCreateItems() {
  const QSignalBlocker block(TreeView);
  const int selected = TreeView->currentItem() ? AbsoluteIndex(TreeView, TreeView->currentItem()) : -1;
  bool viewsOpen = false, schemesOpen = false;
  const bool remember = TreeView->topLevelItemCount() >= 2;
  if (remember) {
    viewsOpen = TreeView->topLevelItem(0)->isExpanded();
    schemesOpen = TreeView->topLevelItem(1)->isExpanded();
  }
  ClearTreeViewItems();
  for (QAction* a : Items(Menu("mAvailViews"))) AddNode2Tree(false, Text(a->text()), 1);
  for (QAction* a : Items(Menu("mSchemes"))) AddNode2Tree(true, Text(a->text()), a->property("tag").toInt() != 0 ? 1 : -1);
  if (QTreeWidgetItem* node = selected >= 0 ? NodeAt(TreeView, selected) : nullptr) TreeView->setCurrentItem(node);
  if (remember) {
    TreeView->topLevelItem(0)->setExpanded(viewsOpen);
    TreeView->topLevelItem(1)->setExpanded(schemesOpen);
  }
}

void TfObjViewer::TreeViewChange() {
  QTreeWidgetItem* node = TreeView->currentItem();
  if (!node) return;
  const int s = AbsoluteIndex(TreeView, node);
  const int r = TreeView->topLevelItem(0)->childCount() + 1;
  if (s > 0 && s < r) {
    const QList<QAction*> views = Items(Menu("mAvailViews"));
    if (s - 1 < views.size()) views.at(s - 1)->trigger();
  } else if (s > r) {
    const QList<QAction*> schemes = Items(Menu("mSchemes"));
    if (s - r - 1 < schemes.size()) schemes.at(s - r - 1)->trigger();
  }
}

void TfObjViewer::TreeViewContextMenu(const QPoint& at) {
  QTreeWidgetItem* node = TreeView->itemAt(at);
  if (!node) return;
  for (QAction* a : PopupMenuTreeView->actions()) a->setEnabled(false);
  FTreeNodeIndex = -1;
  const int s = AbsoluteIndex(TreeView, node);
  const int r = TreeView->topLevelItem(0)->childCount() + 1;
  auto enableAs = [this](const char* item, const char* as) {
    if (QAction* a = Item(item)) a->setEnabled(Item(as) && Item(as)->isEnabled());
  };
  if (s < r) {
    enableAs("mPopUpViewManager", "mManageViews");
    enableAs("mPopUpViewAdd", "mAddView");
    if (s > 0) {
      for (const char* n : {"mPopUpViewUpdate", "mPopUpDeleteView", "mPopUpRenameView"}) enableAs(n, "mUpdateView");
      FTreeNodeIndex = s;
    }
  } else if (s > r + 1 && FObjectLoaded) {
    FTreeNodeIndex = s;
    QAction* scheme = Items(Menu("mSchemes")).value(s - r - 1);
    const bool locked = scheme && scheme->property("tag").toInt() != 0;
    Item("mPopUpLockScheme")->setEnabled(!locked);
    Item("mPopUpUnlockScheme")->setEnabled(locked);
    Item("mPopUpRenameScheme")->setEnabled(!locked);
    Item("mPopUpDeleteScheme")->setEnabled(!locked);
  }
  PopupMenuTreeView->popup(TreeView->viewport()->mapToGlobal(at));
}

int32_t TfObjViewer::PopupSchemeItem() const {
  if (FTreeNodeIndex < 0 || !TreeView || TreeView->topLevelItemCount() < 2) return FCurScheme;
  return FTreeNodeIndex - (TreeView->topLevelItem(0)->childCount() + 1) - 1;
}

// ---- the commands ---------------------------------------------------------------------------

void TfObjViewer::EnableDisableViewMenuItems() {
  const bool views = FViewMgr->ViewCount() > 0, writable = FViewMgr->CanWriteViews();
  for (const char* n : {"mManageViews", "mUpdateView"})
    if (QAction* a = Item(n)) a->setEnabled(views && writable);
  if (QAction* a = Item("mAddView")) a->setEnabled(writable);
  for (const char* n : {"mPlayAllViews", "mBatchViews"})
    if (QAction* a = Item(n)) a->setEnabled(views);
}

void TfObjViewer::GetSavedView(QAction* item) {
  if (!FPlayer || !item) return;
  if (FViewMgr->ApplyViewByName(*FPlayer, Text(item->text()), Menu("mSchemes"))) {
    SetLights(FPlayer->Lights(), true);
    AfterViewRestore();
  }
}

void TfObjViewer::mAddViewClick() {
  QAction* item = Item("mAddView");
  if (!FPlayer || !item || !item->isEnabled()) return;
  if (!FViewMgr->AddCurrentView(*FPlayer, CurSchemeName(), [this](QAction* a) { GetSavedView(a); },
                                Menu("mAvailViews")))
    return;
  const QList<QAction*> views = Items(Menu("mAvailViews"));
  // A node added here has no picture until the tree is built again.
  if (!views.isEmpty()) AddNode2Tree(false, Text(views.last()->text()), -1);
  EnableDisableViewMenuItems();
}

void TfObjViewer::mUpdateViewClick(bool fromTree) {
  QAction* item = Item("mUpdateView");
  if (!FPlayer || !item || !item->isEnabled()) return;
  std::string name;
  if (fromTree) {
    SavedViewRec v;
    if (!FViewMgr->GetViewAt(FTreeNodeIndex - 1, v)) return;
    name = v.name;
  } else {
    std::vector<std::string> names;
    for (int32_t i = 0; i < FViewMgr->ViewCount(); ++i) {
      SavedViewRec v;
      FViewMgr->GetViewAt(i, v);
      names.push_back(v.name);
    }
    // The name dialog refuses the names it lists; here the answer must be
    // one of them.
    TFGetName form(this);
    form.Prepare(kNameChooseView, names, names.empty() ? std::string() : names.front());
    QObject::disconnect(form.BtnOk, nullptr, &form, nullptr);
    connect(form.BtnOk, &QPushButton::clicked, &form, [&form, &names, &name] {
      const std::string text = TrimBlanks(Text(form.ComboName->currentText()));
      for (const std::string& n : names)
        if (SameTextIgnoringCase(n, text)) {
          name = n;
          form.accept();
          return;
        }
    });
    if (form.exec() != QDialog::Accepted || name.empty()) return;
  }
  FViewMgr->UpdateView(*FPlayer, CurSchemeName(), name);
}

void TfObjViewer::mPopUpDeleteViewClick() {
  const int32_t node = FTreeNodeIndex;
  if (!FViewMgr->DeleteViewAt(node - 1, Menu("mAvailViews"))) return;
  if (QTreeWidgetItem* n = NodeAt(TreeView, node)) delete n;
  EnableDisableViewMenuItems();
}

void TfObjViewer::mPopUpRenameViewClick() {
  const int32_t node = FTreeNodeIndex;
  const QList<QAction*> views = Items(Menu("mAvailViews"));
  if (node < 1 || node - 1 >= views.size()) return;
  QAction* item = views.at(node - 1);
  std::vector<std::string> names;
  for (QAction* a : views) names.push_back(Text(a->text()));
  std::string name = Text(item->text());
  if (!GetName(kNameRenameView, names, name)) return;
  if (!FViewMgr->RenameViewAt(node - 1, name)) return;
  if (QTreeWidgetItem* n = NodeAt(TreeView, node)) n->setText(0, platform::Cp1252ToQString(name));
  item->setText(platform::Cp1252ToQString(name));
}

void TfObjViewer::mManageViewsClick() {
  QAction* item = Item("mManageViews");
  if (!item || !item->isEnabled()) return;
  if (!FViewMgr->ManageViews(Menu("mAvailViews"), Menu("mSchemes"))) return;
  TreeViewCreateItems();
  EnableDisableViewMenuItems();
}

void TfObjViewer::mPlayAllViewsClick() {
  if (FPlayer) FViewMgr->PlayAllViews(*FPlayer, Menu("mSchemes"));
}

void TfObjViewer::mBatchViewsClick() {
  QAction* item = Item("mBatchViews");
  if (!FPlayer || !item || !item->isEnabled() || FViewMgr->ViewCount() == 0) return;
  SavedViewRec before;
  if (!FViewMgr->CaptureView(*FPlayer, CurSchemeName(), before)) return;
  bool rendered = false;
  {
    TFBatchRender dialog(this, *FViewMgr);
    rendered = dialog.RunBatchRender(*FPlayer, Menu("mSchemes"), Menu("mAvailViews"));
  }
  QCoreApplication::processEvents();
  if (rendered) {
    FViewMgr->ApplyView(*FPlayer, before, Menu("mSchemes"));
    SetLights(FPlayer->Lights(), true);
    AfterViewRestore();
  }
}

void TfObjViewer::KeepMaterialLists() {
  FKeptMatList = FMatList;
  FKeptTexList = FTexList;
}

void TfObjViewer::RestoreMaterialLists() {
  if (FKeptMatList.size() == FMatList.size()) FMatList = FKeptMatList;
  if (FKeptTexList.size() == FTexList.size()) FTexList = FKeptTexList;
}

void TfObjViewer::mWebPublishClick() {
  if (!FPlayer) return;
  TFSlideShow dialog(this);
  dialog.exec();
}

}  // namespace krvn
