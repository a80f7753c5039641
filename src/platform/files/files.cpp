// The files front: every call goes to the build's backend.
#include "platform/files/files.h"
#include "platform/files/files_backend.h"

// Forwards each call with its arguments unchanged to the matching function pointer in filesOps,
// the constant table defined by whichever backend is linked in. Nothing is stored or checked here,
// so results and errno reach the caller as the backend left them.
FILE* openFile(const std::string& path, const char* mode) { return filesOps.open(path, mode); }
bool isFolder(const std::string& path) { return filesOps.isFolder(path); }
bool folderWritable(const std::string& folder) { return filesOps.folderWritable(folder); }
FILE* createFileBeside(const std::string& path, std::string& temporary) {
    return filesOps.createBeside(path, temporary);
}
bool replaceFile(const std::string& from, const std::string& to) { return filesOps.replace(from, to); }
void removeFile(const std::string& path) { filesOps.remove(path); }
std::filesystem::path pathOf(const std::string& utf8) { return filesOps.pathOf(utf8); }
std::string utf8Of(const std::filesystem::path& path) { return filesOps.utf8Of(path); }
bool stderrIsTerminal() { return filesOps.stderrIsTerminal(); }
uint32_t processId() { return filesOps.processId(); }
