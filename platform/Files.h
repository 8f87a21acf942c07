// Files as the programs see them: DOS-style data files on a Linux file system.
//
// - A name given by the user is found whatever the case of its last component: TEMP.OBJ,
//   Temp.OBJ and temp.obj are one file. An exact match wins; otherwise the first entry of the
//   directory that matches without regard to case.
// - A file is written under a temporary name in the same directory and renamed into place only
//   when every byte was written, synced and the file closed, so a failed write leaves the old
//   file; the folder is synced after the rename, so the saved file outlives a power cut. The
//   end signals are held back meanwhile: a program ended during a save leaves the old file or
//   the new one, never a temporary file.
// - Only regular files and new names are replaced. A link to a regular file is followed and
//   its target replaced; a device or a pipe (also /dev/stdout) is written through and stays
//   what it is; a folder, a socket or a link to nothing is refused with a message.
// - Text files are written with CR LF line ends and read with CR LF or LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using Bytes = std::vector<unsigned char>;

// The path of an existing file named `path`, found whatever the case of its file name
// (the directory part is taken as given); nullopt when there is none.
std::optional<std::string> FindFile(const std::string& path);

// How a write of a name goes.
struct WriteTarget {
  enum class Way { Replace, WriteThrough, Refuse };
  Way way = Way::Replace;
  std::string path;   // Replace: the file to replace or create; WriteThrough: the name to open
  std::string error;  // Refuse: why, for a message ("it is a folder")
};

// Where a write of `path` goes: an existing file of that name in any case is replaced under
// its own name, so that one file never turns into two that differ in case; links are followed
// to what they name.
WriteTarget TargetForWrite(const std::string& path);

// The path to open for writing `path` (TargetForWrite's path; the name as given when the
// write would be refused, so that opening it reports why).
std::string PathForWrite(const std::string& path);

struct FileResult {
  bool ok = false;
  std::string error;  // what went wrong, for a status-row message
};

// Reads at most maxBytes of the file found by FindFile. `truncated` is set when the file was
// longer than maxBytes.
struct ReadResult {
  bool ok = false;
  Bytes data;
  bool truncated = false;
  std::string error;
};
ReadResult ReadFile(const std::string& path, std::size_t maxBytes);

// The system's reason why the file `path` (found whatever the case of its name) cannot be read:
// "No such file or directory", "Permission denied", "it is a folder" ...
std::string ReadFailureReason(const std::string& path);

// When a replaced file reaches the disk: synced with its folder before the write returns
// (Now), or by one SyncFolders after a batch of writes (Later; a batch tool writing many files).
enum class Durability { Now, Later };

// Writes the bytes as TargetForWrite says: a regular file under a temporary name beside it,
// renamed into place; a device or pipe through, within a bound for a device that takes
// nothing.
FileResult WriteFileAtomic(const std::string& path, const Bytes& data, Durability when = Durability::Now);
FileResult WriteFileAtomic(const std::string& path, std::string_view data, Durability when = Durability::Now);
// The same for a target that TargetForWrite already gave.
FileResult WriteFileAtomic(const WriteTarget& target, std::string_view data, Durability when);

// Makes the files written with Durability::Later into these folders durable: the file system
// of each folder synced once (syncfs), then each folder's entries (fsync of the folder).
FileResult SyncFolders(const std::vector<std::string>& folders);

// Lines of a text file: split at LF, a CR before the LF removed; a last line without a line
// end counts too. Each line is cut to maxLine characters (the rest of the line is skipped);
// at most maxLines lines are returned.
std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLine = std::string::npos,
                                    std::size_t maxLines = std::string::npos);

// Joins lines, each ended by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Current working directory ("" when it cannot be read).
std::string CurrentDirectory();

// Directory of the running program's own binary ("" when unknown).
std::string ProgramDirectory();

}  // namespace plat
