// Whether the data path can take the program's files: a folder that exists and can be written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/Shell.h"

namespace fp {

std::optional<std::string> DataPathProblem(const std::string& folder) {
  const std::string name = folder.empty() ? "/" : folder;  // the empty data path is the root
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return std::string("it is not a folder");
  if (::access(name.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

}  // namespace fp
