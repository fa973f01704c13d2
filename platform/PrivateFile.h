// Small files the program keeps for itself between runs, in a folder of the
// user's own that lasts until the machine is shut down: what identifies this
// boot, where that folder is, and reading a file there only when it is
// plainly the user's own. Each host's folder (platform/linux,
// platform/windows) defines them with its own calls; writing goes through
// WriteReportFile (platform/ReportFile.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quarzel {

// What tells this boot of the machine from every other: Linux's boot id
// (/proc/sys/kernel/random/boot_id), Windows' boot time. nullopt when the
// system tells none.
std::optional<std::string> BootIdentity();

// The folder for such files, with the program's name: /run/quarzel for root,
// $XDG_RUNTIME_DIR/quarzel for another user (Windows: Quarzel in the user's
// local application data). nullopt when the user has none.
std::optional<std::string> RuntimeFolder();

// Makes `folder` when it is missing (for this user alone; its parent must
// exist), then says whether it is one to keep files in: a folder, not a link
// to one, of this user's own, that no one else may write.
bool PrepareOwnFolder(const std::string& folder);

// The bytes of `path` when it is a regular file of this user's own (not a
// link, not a device or a pipe, which are never opened) of at most `limit`
// bytes; nullopt whatever else it is or whatever fails.
std::optional<std::string> ReadOwnFile(const std::string& path, size_t limit);

// Removes a regular file or a link of another user's at `path` (in a folder
// of this user's own, where this user may): a replaced file would keep its
// owner when root writes it.
void RemoveOthersFile(const std::string& path);

}  // namespace quarzel
