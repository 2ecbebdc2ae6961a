#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/key_queue.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr size_t kRequestBytes = std::max(sizeof(FileNameSpecRequest), sizeof(FileNameRequest));

// The caller's state record: the request and the strings it points to.
struct CallerRecord {
  char request[kRequestBytes];
  ShortStringBuffer name;
  ShortStringBuffer folder;
  ShortStringBuffer fullPath;
};

class FileNameInputTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    RegisterDialogStates();
    SetFileDialogRunner([this](const FileDialogQuestion& q, std::string& chosen, int32_t& index) {
      questions.push_back(q);
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.erase(answers.begin());
      index = 2;
      return true;
    });
  }

  // A command that asks through menu `menu` with the request `fill` makes,
  // and keeps the record it gets back.
  template <typename Request>
  void Ask(int32_t menu, Request request, const std::string& name = "", const std::string& folder = "") {
    Script(kCaller, sizeof(CallerRecord), [this, menu, request, name, folder](uint8_t action, void* record, void*) {
      auto* r = static_cast<CallerRecord*>(record);
      if (action == kActionEnter) {
        Request req = request;
        WriteShortString(r->name, name);
        WriteShortString(r->folder, folder);
        WriteShortString(r->fullPath, "");
        req.Name = r->name;
        req.FullPath = r->fullPath;
        if constexpr (std::is_same_v<Request, FileNameSpecRequest>) req.Folder = r->folder;
        std::memcpy(r->request, &req, sizeof req);
        MState().next_args = r->request;
        return menu;
      }
      if (action == kActionContinue) {
        std::memcpy(&result, r->request, sizeof(Request));
        resultName = ReadShortString(r->name);
        resultFolder = ReadShortString(r->folder);
        resultPath = ReadShortString(r->fullPath);
      }
      return kResultDone;
    });
    mstate_result(kCaller);
  }

  static FileNameSpecRequest Request505(const std::string& spec, int32_t capacity = 255, bool keep = false) {
    FileNameSpecRequest r{};
    r.Capacity = capacity;
    ShortStringBuffer text;
    WriteShortString(text, spec);
    std::memcpy(reinterpret_cast<char*>(&r) + offsetof(FileNameSpecRequest, Spec), text, sizeof text);
    r.KeepExtension = keep ? 1 : 0;
    r.FilterIndex = 7;
    return r;
  }
  const FileNameSpecRequest& Result505() const { return *reinterpret_cast<const FileNameSpecRequest*>(result); }

  static constexpr int32_t kCaller = 100;
  std::vector<FileDialogQuestion> questions;
  std::vector<std::string> answers;
  alignas(FileNameSpecRequest) char result[kRequestBytes] = {};
  std::string resultName, resultFolder, resultPath;
};

TEST(FilterDefaultExtTest, TakesUpToThreeCharactersAfterTheFirstPatternsDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"Drawings|*.kvd;*.aec", "kvd"},     {"Text (*.txt)|*.txt|All|*.*", "txt"},
      {"Macros|*.macro", "mac"},           {"no bar at all.txt", ""},
      {"All files|*", ""},                 {"Scenes|*.o2c|Other|*.aco", "o2c"},
  };
  for (const auto& [filter, ext] : cases) EXPECT_EQ(FilterDefaultExt(filter), ext) << filter;
}

TEST_F(FileNameInputTest, ABareExtensionMakesItsOwnFilterAndTheChosenFileComesBack) {
  answers = {"C:\\PLANS\\plan.abcd"};
  SetFileDialogMode(1);
  const int32_t menu = Menu(), depth = Depth();
  Ask(kMenuFileNameInput, Request505(".abcd"), "old.abcd", "C:\\START\\");
  ASSERT_EQ(questions.size(), 1u);
  const FileDialogQuestion& q = questions[0];
  EXPECT_EQ(q.defaultExt, "abc");
  EXPECT_EQ(q.filter, "*.abcd|*.abcd");
  EXPECT_EQ(q.filterIndex, 1);
  EXPECT_EQ(q.folder, "C:\\START\\");
  EXPECT_EQ(q.fileName, "old");
  EXPECT_EQ(q.kind, FileDialogKind::FileSelectOpen);

  EXPECT_EQ(Copy(Result505().ResultKind), 0);
  EXPECT_EQ(Copy(Result505().FilterIndex), 2);
  EXPECT_EQ(Copy(Result505().Cut), 0);
  EXPECT_EQ(resultPath, "C:\\PLANS\\plan");  // the extension is not kept
  EXPECT_EQ(resultName, "plan");
  EXPECT_EQ(resultFolder, "C:\\PLANS\\");
  EXPECT_EQ(FileDialogMode(), 0);
  EXPECT_EQ(Menu(), menu);  // both states are done
  EXPECT_EQ(Depth(), depth);
}

TEST_F(FileNameInputTest, KeepExtensionKeepsItAndAnyOtherModeAsksWithTheSaveDialog) {
  answers = {"C:\\PLANS\\plan.abc"};
  Ask(kMenuFileNameInput, Request505("Drawings|*.kvd", 255, true));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].kind, FileDialogKind::Save);
  EXPECT_EQ(questions[0].defaultExt, "kvd");
  EXPECT_EQ(resultPath, "C:\\PLANS\\plan.abc");
}

TEST_F(FileNameInputTest, TheModeThePreferenceAndTheExtensionChooseTheDialog) {
  struct Case {
    int32_t mode;
    bool old;
    const char* spec;
    FileDialogKind kind;
  };
  const Case cases[] = {
      {1, false, ".sym", FileDialogKind::PreviewOpen},     {1, false, ".txt", FileDialogKind::FileSelectOpen},
      {1, true, ".o2c", FileDialogKind::OldPreviewOpen},   {1, true, ".txt", FileDialogKind::OldFileSelectOpen},
      {0, true, ".sym", FileDialogKind::Save},             {2, false, ".txt", FileDialogKind::Save},
  };
  for (const Case& c : cases) {
    questions.clear();
    Write_Ini_Bool("General", "Old File Dialogs", c.old);
    SetFileDialogMode(c.mode);
    Ask(kMenuFileNameInput, Request505(c.spec));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, c.kind) << c.mode << " " << c.old << " " << c.spec;
    EXPECT_EQ(FileDialogMode(), 0);
  }
}

TEST_F(FileNameInputTest, CancellingLeavesTheNamesAndAnswersTheExitKey) {
  Ask(kMenuFileNameInput, Request505(".txt"), "keep.txt");
  EXPECT_EQ(Copy(Result505().ResultKind), 2);
  EXPECT_EQ(Copy(Result505().KeyCode), kKeyExitCode);
  EXPECT_EQ(resultName, "keep.txt");
  EXPECT_EQ(resultPath, "");
}

TEST_F(FileNameInputTest, APathLongerThanTheCapacityIsReportedAndAskedAgain) {
  MessageTexts({{kMsgNameTooLong1, "longer than "}, {kMsgNameTooLong2, " characters"}});
  answers = {"C:\\A\\VERY\\LONG\\FOLDER\\plan.txt", "C:\\B\\p.txt"};
  Ask(kMenuFileNameInput, Request505(".txt", 10));
  EXPECT_EQ(questions.size(), 2u);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "longer than 10 characters");
  EXPECT_EQ(resultPath, "C:\\B\\p");
  EXPECT_EQ(Copy(Result505().Cut), 0);
}

TEST_F(FileNameInputTest, AMacroTypesTheNameWithoutADialog) {
  struct Case {
    std::string typed;
    bool keep;
    std::string path;
    std::string name;
  };
  const std::string program = GetPathFolder(INSTALL_DIR, false);
  const Case cases[] = {
      {"sub\\plan.txt", false, program + "sub\\plan", "sub\\plan"},  // a folder part: below the program
      {"plan.doc", true, "C:\\START\\plan.txt", "plan.txt"},         // the request's folder, its extension
      {"D:\\x\\plan", false, "D:\\x\\plan", "plan"},                 // absolute
  };
  for (const Case& c : cases) {
    for (char ch : c.typed) keyqueue_put(static_cast<unsigned char>(ch));
    keyqueue_put(13);
    Ask(kMenuFileNameInput, Request505(".txt", 255, c.keep), "", "C:\\START\\");
    EXPECT_TRUE(questions.empty()) << c.typed;
    EXPECT_EQ(Copy(Result505().ResultKind), 0) << c.typed;
    EXPECT_EQ(resultPath, c.path);
    EXPECT_EQ(resultName, c.name);
    EXPECT_EQ(resultFolder, "C:\\START\\");  // a typed name leaves the folder
  }
  // The exit key in the queue cancels.
  keyqueue_put('a');
  keyqueue_put(kKeyExitCode);
  Ask(kMenuFileNameInput, Request505(".txt"));
  EXPECT_EQ(Copy(Result505().ResultKind), 2);
  EXPECT_EQ(Copy(Result505().KeyCode), kKeyExitCode);
}

TEST_F(FileNameInputTest, MessageFiltersAndTheFolderTableServeMenu504) {
  MessageTexts({{7001, "Macros|*.mac|"}, {7002, "All|*.*"}});
  const std::string start = GetPathFolder(PATH_TEMP, true);
  answers = {start + "Sub\\run.mac"};
  FileNameRequest r{};
  r.Capacity = 255;
  r.FolderEntry = PATH_TEMP;
  r.FilterCount = 2;
  r.Filters[0] = 7001;
  r.Filters[1] = 7002;
  SetFileDialogMode(1);
  Ask(kMenuFileNameInputMessages, r);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].filter, "Macros|*.mac|All|*.*");
  EXPECT_EQ(questions[0].folder, start);
  EXPECT_EQ(resultPath, start + "Sub\\run");
  FileNameRequest out;
  std::memcpy(&out, result, sizeof out);
  EXPECT_EQ(Copy(out.ResultKind), 0);
  // The folder table remembers where the file was.
  EXPECT_TRUE(SameTextIgnoringCase(GetPathFolder(PATH_TEMP, false), start + "Sub\\"))
      << GetPathFolder(PATH_TEMP, false);
}

// The request functions fill the records the two states read.
TEST_F(FileNameInputTest, RequestsOfTheRequestFunctionsAreAnsweredByTheirStates) {
  MessageTexts({{7001, "Macros|*.mac"}});
  const std::string start = GetPathFolder(PATH_TEMP, true);
  struct Caller {
    FileNameRequest request;
    FileNameSpecRequest specRequest;
    ShortStringBuffer name;
    ShortStringBuffer folder;
    ShortStringBuffer fullPath;
  };
  int32_t use = 504;
  Caller got{};
  Script(kCaller, sizeof(Caller), [&](uint8_t action, void* record, void*) {
    auto* c = static_cast<Caller*>(record);
    if (action == kActionEnter) {
      WriteShortString(c->name, "old");
      WriteShortString(c->folder, start);
      WriteShortString(c->fullPath, "");
      auto* name = reinterpret_cast<uint8_t*>(c->name);
      auto* path = reinterpret_cast<uint8_t*>(c->fullPath);
      int32_t next = 0;
      if (use == 504)
        callGetflname80(name, PATH_TEMP, 7001, 0, path, 0, 0, 0, &c->request, &next);
      else
        callGetflname1_80(name, reinterpret_cast<uint8_t*>(c->folder), ".txt", 0, path, 0, 0, 0, &c->specRequest,
                          &next);
      return next;
    }
    if (action == kActionContinue) std::memcpy(&got, c, sizeof got);
    return kResultDone;
  });
  SetFileDialogMode(1);
  answers = {start + "run.mac"};
  mstate_result(kCaller);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].filter, "Macros|*.mac");
  EXPECT_EQ(questions[0].folder, start);
  EXPECT_EQ(Copy(got.request.ResultKind), 0);
  EXPECT_EQ(Copy(got.request.FilterIndex), 2);
  EXPECT_EQ(ReadShortString(got.name), "run");
  EXPECT_EQ(ReadShortString(got.fullPath), start + "run");

  use = 505;
  SetFileDialogMode(1);
  answers = {start + "notes.txt"};
  mstate_result(kCaller);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].filter, "*.txt|*.txt");
  EXPECT_EQ(questions[1].defaultExt, "txt");
  EXPECT_EQ(Copy(got.specRequest.ResultKind), 0);
  EXPECT_EQ(Copy(got.specRequest.Cut), 0);  // set by the request, cleared by the state
  EXPECT_EQ(ReadShortString(got.name), "notes");
}

}  // namespace
}  // namespace krvn::test
