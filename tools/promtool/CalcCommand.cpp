// promtool calc: order files to images, as fieldprg computes them with the given SETUP values.
//
// Exit code: 0 when no calculation showed an error or warning, 2 when one did, 1 when a file
// could not be read or written, was no order file, or the arguments are wrong.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "CalcBatch.h"
#include "CalcOutput.h"
#include "Commands.h"
#include "decode/Decoder.h"
#include "image/ImageFile.h"
#include "text/TextFit.h"

namespace promtool {
namespace {

// The columns are kept by hand: FitHelp finds an entry's text by the first run of two blanks, and
// joins and breaks again the paragraphs with a line over 79 characters.
const char* const kHelp =
    "usage: promtool calc ORDER.DTA... [-o IMAGE.OBJ|DIR] [--year YY] [--week WW]\n"
    "                     [--text TEXT] [--crystal std|alt] [--setup-from IMAGE.OBJ]\n"
    "                     [--verbose|--quiet|--json] [--jobs N]\n"
    "\n"
    "Computes the PROM image of each order file as fieldprg does and writes it beside the\n"
    "order file with the extension .OBJ (or to -o: a file for one order, a folder for several).\n"
    "  --year YY, --week WW   production year (88..99) and week (00..53); default 89 and 11\n"
    "  --text TEXT            the PROM text line (16 characters); default \"made in service \"\n"
    "  --crystal std|alt      the answer to \"Always Selfquieting!\": standard or alternative\n"
    "                         reference crystal; default std\n"
    "  --setup-from IMAGE.OBJ year, week, text line and crystal answer as that image holds them\n"
    "                         (options after it change single values again)\n"
    "  --verbose              also the progress lines of the calculation\n"
    "  --quiet                one line per order: its errors and warnings, and the image\n"
    "  --json                 one JSON object per order on standard output: file, image,\n"
    "                         exit code and reason, checksum, the messages with their places\n"
    "  --jobs N               orders computed at the same time; default: one per core, up to 8\n"
    "Every message goes to standard error after the order file's name and its place in the\n"
    "order: the channel (number, CHF, transmit or receive), the personality and telegram, or\n"
    "the field, e.g. \"F123.DTA: channel 2 (CHF 12), transmit: ERROR:  Frequency not in any\n"
    "Band-Range !!!\". A file with no order line is not an order file and gets no image.\n"
    "The images are written under temporary names, renamed into place and synced once at the\n"
    "end; Ctrl-C or SIGTERM lets the images being written finish, so no half image is left.\n"
    "Exit code: 0 no message, 2 a calculation or the order file showed an error or warning,\n"
    "1 a file could not be read or written or was no order file.\n";

// Callers test this before std::stoi, which would throw on text without digits. The casts keep
// bytes above 7FH from reaching isdigit as negative numbers.
bool TwoDigits(const std::string& v) {
  return v.size() == 2 && std::isdigit(static_cast<unsigned char>(v[0])) &&
         std::isdigit(static_cast<unsigned char>(v[1]));
}

struct CalcOptions {
  std::vector<std::string> orders;
  // Empty: each image goes beside its order file. Otherwise a file or a folder, as ImagePath
  // decides.
  std::string out;
  CalcSettings settings;
  CalcStyle style = CalcStyle::Messages;
  unsigned jobs = 0;  // 0: one per core
};

// Messages, the default, also means that no style was chosen yet. The same option twice passes;
// --quiet followed by --json is refused.
bool SetStyle(CalcOptions& o, CalcStyle style, const std::string& option) {
  if (o.style != CalcStyle::Messages && o.style != style) {
    std::cerr << "promtool calc: " << option << " goes with none of --verbose, --quiet, --json\n";
    return false;
  }
  o.style = style;
  return true;
}

}  // namespace

// Values are stored as the options come, so the later one wins: "--setup-from A.OBJ --year 90"
// ends with year 90, the other way round with the year of the image. On 1 the index i rests on the
// value, and the caller's own ++i steps past it.
int ParseSetupOption(const Args& args, std::size_t& i, CalcSettings& settings, unsigned& jobs, const std::string& command) {
  const std::string& a = args[i];
  // Takes the next argument whatever it looks like: "--text --quiet" makes "--quiet" the text. The
  // reference a still names the option after i has moved.
  auto value = [&](std::string& v) {
    if (i + 1 >= args.size()) {
      std::cerr << "promtool " << command << ": " << a << " needs a value\n";
      return false;
    }
    v = args[++i];
    return true;
  };
  std::string v;
  if (a == "--year") {
    if (!value(v)) return -1;
    // Two digits cap the year at 99, so the lower bound alone is left to test: "87" is refused,
    // "88" passes. The text itself is stored, not the number.
    if (!TwoDigits(v) || std::stoi(v) < 88) {
      std::cerr << "promtool " << command << ": --year takes two digits, 88 or more\n";
      return -1;
    }
    settings.prod.ProdYear = v;
  } else if (a == "--week") {
    if (!value(v)) return -1;
    if (!TwoDigits(v) || std::stoi(v) > 53) {
      std::cerr << "promtool " << command << ": --week takes two digits, 00 to 53\n";
      return -1;
    }
    settings.prod.ProdWeek = v;
  } else if (a == "--text") {
    if (!value(v)) return -1;
    settings.prod.PromTextLine = v;
  } else if (a == "--crystal") {
    if (!value(v)) return -1;
    if (v != "std" && v != "alt") {
      std::cerr << "promtool " << command << ": --crystal takes std or alt\n";
      return -1;
    }
    settings.crystal = v == "alt" ? 'A' : 'S';
  } else if (a == "--setup-from") {
    if (!value(v)) return -1;
    auto image = LoadImage(v);
    if (!image) return -1;
    // Four values are copied one by one, so that what --verbose set in the settings (progress) and
    // the job count stay as they are.
    const fp::ImageSetup setup = fp::SetupFromImage(*image);
    settings.prod.ProdYear = setup.prod.ProdYear;
    settings.prod.ProdWeek = setup.prod.ProdWeek;
    settings.prod.PromTextLine = setup.prod.PromTextLine;
    settings.crystal = setup.crystal;
  } else if (a == "--jobs") {
    if (!value(v)) return -1;
    // The length and digit tests stand before std::stoi, so it can neither throw nor overflow. "0"
    // and "000" are refused, which leaves 0 free to mean that --jobs was not given; "012" gives
    // 12.
    if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) == 0) {
      std::cerr << "promtool " << command << ": --jobs takes a number from 1 to 999\n";
      return -1;
    }
    jobs = static_cast<unsigned>(std::stoi(v));
  } else {
    return 0;
  }
  return 1;
}

namespace {

// False (with the reason on standard error) when the arguments are not usable.
bool ParseOptions(const Args& args, CalcOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o") {
      if (i + 1 >= args.size()) {
        std::cerr << "promtool calc: " << a << " needs a value\n";
        return false;
      }
      o.out = args[++i];
      continue;
    }
    // Tried before the options of calc itself; 0 means that i has not moved and the argument is
    // still to be judged below.
    if (const int taken = ParseSetupOption(args, i, o.settings, o.jobs, "calc"); taken != 0) {
      if (taken < 0) return false;
      continue;
    }
    if (a == "--verbose") {
      if (!SetStyle(o, CalcStyle::Verbose, a)) return false;
      // The style shapes the report, while this flag goes to the calculation with the settings;
      // --verbose needs both.
      o.settings.progress = true;
    } else if (a == "--quiet") {
      if (!SetStyle(o, CalcStyle::Quiet, a)) return false;
    } else if (a == "--json") {
      if (!SetStyle(o, CalcStyle::Json, a)) return false;
    } else if (a.starts_with("-") && a != "-") {
      std::cerr << "promtool calc: unknown option " << a << "\n";
      return false;
    } else {
      // A lone "-" also lands here, as a file name.
      o.orders.push_back(a);
    }
  }
  if (o.orders.empty()) {
    std::cerr << "promtool calc: no order file\n";
    return false;
  }
  return true;
}

// -o names a folder when several orders are given or it ends with "/": it must exist.
bool OutputFolderUsable(const CalcOptions& o) {
  namespace fs = std::filesystem;
  // One order with a plain -o needs no test here: the name may be a new file, an existing one or a
  // folder, and ImagePath tells them apart.
  if (o.out.empty() || (o.orders.size() == 1 && !o.out.ends_with('/'))) return true;
  std::error_code ec;
  // The error_code form does not throw for a path that cannot be looked up; the status is judged
  // below.
  const fs::file_status st = fs::status(o.out, ec);
  if (fs::is_directory(st)) return true;
  if (!fs::exists(st))
    std::cerr << "promtool calc: the folder " << o.out << " (-o) does not exist; make it first\n";
  else
    std::cerr << "promtool calc: " << o.out << " (-o) is not a folder; with several order files -o names the folder for the images\n";
  return false;
}

// With order "in/F123.DTA" the name is "F123" plus ImageFileExt. Without -o it goes into "in",
// with "-o out/" into "out". For a single order an existing folder counts as one without the slash
// too; any other -o is the image path as given, with no extension added.
std::string ImagePath(const CalcOptions& o, const std::string& order) {
  namespace fs = std::filesystem;
  fs::path p(order);
  std::string name = p.stem().string() + std::string(fp::ImageFileExt);
  if (o.out.empty()) return (p.parent_path() / name).string();
  if (o.orders.size() > 1 || o.out.ends_with('/') || fs::is_directory(o.out)) return (fs::path(o.out) / name).string();
  return o.out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names in the folders of the images, by their lower-case form, each folder read once: an
// image replaces an existing file of its name in any case, and a new name needs no search.
class FolderNames {
 public:
  // The path of the file of that name in any case, or nullopt when there is none.
  std::optional<std::string> existing(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string dir = p.parent_path().string();
    // An entry is fresh at the first question about its folder. Later answers come from this one
    // reading, so files made in between do not show.
    auto [at, fresh] = folders_.try_emplace(dir);
    if (fresh) {
      // A folder that cannot be read leaves its list empty or short, without an exception; names
      // not listed count as new.
      std::error_code ec;
      for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
        at->second.emplace(Lower(it->path().filename().string()), it->path().filename().string());
    }
    const std::string name = p.filename().string();
    if (at->second.count(Lower(name)) == 0) return std::nullopt;
    // The exact name first, as the file search does.
    for (auto [i, e] = at->second.equal_range(Lower(name)); i != e; ++i)
      if (i->second == name) return path;
    // Only the case differs here: asked for "F123.OBJ" where "f123.obj" exists, this gives the
    // path of "f123.obj".
    return (p.parent_path() / at->second.find(Lower(name))->second).string();
  }

 private:
  // Folder as written in the path ("" is the current one), then lower-case name to real name. A
  // multimap, because "A.OBJ" and "a.obj" can stand side by side.
  std::map<std::string, std::multimap<std::string, std::string>> folders_;
};

// One job per order file; where two orders give the same image, the later one writes it.
std::vector<CalcJob> Jobs(const CalcOptions& o) {
  std::vector<CalcJob> jobs;
  // Normalised image path to the index of the latest job that writes it.
  std::map<std::string, std::size_t> last;
  FolderNames names;
  for (const std::string& order : o.orders) {
    CalcJob job{order, ImagePath(o, order), true, "", true};
    if (auto found = names.existing(job.image)) job.image = *found;
    else job.imageExists = false;
    // Built after the name on disk is settled, so that orders meeting in one existing file share a
    // key. The path is normalised as text: "./F1.OBJ" and "F1.OBJ" are equal, links are not
    // followed.
    const std::string key = std::filesystem::path(job.image).lexically_normal().string();
    if (auto at = last.find(key); at != last.end()) {
      // "a/F1.DTA" and "b/F1.DTA" with -o out both give out/F1 with the image extension: job 0
      // loses its image and names "b/F1.DTA" as the reason. It stays in the list, so that it is
      // still computed and reported.
      jobs[at->second].keepImage = false;
      jobs[at->second].supersededBy = order;
    }
    // Must come before the push_back, while the size is still the index this job will get.
    last[key] = jobs.size();
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace

// One thread per core, up to eight: the images of a batch mostly go into one folder, whose
// entries the file system changes one at a time, so more threads only wait for each other.
unsigned DefaultJobs() {
  constexpr unsigned MostUseful = 8;
  // hardware_concurrency may give 0 when the number of cores is unknown; the clamp makes that 1. 4
  // cores give 4 threads, 16 give 8.
  return std::clamp(std::thread::hardware_concurrency(), 1u, MostUseful);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    // Stands for every signal not named above, so a further end signal needs its own case.
    default: return "SIGQUIT";
  }
}

int Calc(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << fp::FitHelp(kHelp);
    return 0;
  }
  CalcOptions o;
  // The checks have already said the reason on standard error. Nothing has been computed or
  // written at this point.
  if (!ParseOptions(args, o) || !OutputFolderUsable(o)) return 1;
  const std::vector<CalcJob> jobs = Jobs(o);
  // Must be done before RunBatch: its threads all read these settings through one shared
  // reference.
  Prepare(o.settings);
  const unsigned threads = o.jobs ? o.jobs : DefaultJobs();
  // JSON goes to standard output for scripts to read; the other styles are messages and go to
  // standard error.
  std::ostream& out = o.style == CalcStyle::Json ? std::cout : std::cerr;
  // The report is called on this thread, one order after another, so writing to the stream needs
  // no lock. The index i counts in jobs, which must not change while the batch runs.
  const BatchResult r = RunBatch(jobs, o.settings, threads, [&](std::size_t i, const OrderOutcome& outcome) {
    out << OrderReport(jobs[i], outcome, o.style);
  });
  // Needed before EndBySignal, which ends the process without flushing the streams; JSON lines
  // still in the buffer would be lost.
  out.flush();
  if (r.stoppedBy) {
    std::cerr << "promtool calc: stopped by " << SignalName(r.stoppedBy) << " after " << r.done << " of "
              << jobs.size() << " order files; every image written is whole and synced\n";
    // Does not return, so a stopped batch ends by its signal and not with r.exitCode. RunBatch
    // leaves the end signals blocked after a stop, and they are held until this call lets the
    // signal through.
    EndBySignal(r.stoppedBy);
  }
  return r.exitCode;
}

}  // namespace promtool
