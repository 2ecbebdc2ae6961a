// The desktop's list of recently used documents: the shared bookmark file
// "recently-used.xbel" in the user's data folder, which the file dialogs and
// launchers of the desktop read. A document opened or saved is entered
// there with this program as the application that used it.
//
// The file belongs to every program of the session: anything in it that we
// do not understand is copied through unchanged, a file we cannot read is
// left alone, and the new content replaces the old only once it is written
// whole.
#pragma once

#include <string>

namespace krvn::platform {

struct RecentDocument {
  std::string uri;        // "file:///..." of the document
  std::string mimeType;   // its type; "application/octet-stream" when unknown
  std::string appName;    // the application that used it
  std::string appExec;    // how the desktop starts that application for it
  std::string timestamp;  // ISO 8601, UTC ("2026-12-16T13:20:00Z")
};

// The bookmark file's text with the document entered (an earlier entry of
// the same document replaced); false, leaving out untouched, when in is not
// a bookmark file. An empty in starts a new file.
bool EnterRecentDocument(const std::string& in, const RecentDocument& doc, std::string& out);

// "recently-used.xbel" in $XDG_DATA_HOME, else in ~/.local/share; "" when
// the session names no home folder.
std::string RecentDocumentsFile();

// Enters a document (native path) into the desktop's list; false when the
// list could not be read or written.
bool AddToRecentDocuments(const std::string& nativePath, const std::string& appName, const std::string& appExec);

// As AddToRecentDocuments, the writing on a thread of its own, one entry
// after another in the order asked. The list is replaced only once it is
// on the disk, and the flush waits behind every write of the session to
// that disk: a large drawing just opened has gigabytes of its working file
// on the way, and the window waited seconds after its first picture.
void AddToRecentDocumentsLater(const std::string& nativePath, const std::string& appName,
                               const std::string& appExec);
// Returns once every entry asked for is written (or found unwritable). The
// program's end waits for them too.
void WaitForRecentDocuments();

}  // namespace krvn::platform
