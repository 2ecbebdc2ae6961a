// Writes krvn_api.h, the header that plug-ins and macro libraries build
// against: one function-pointer type per exported name, made from the
// registry's signatures, the record headers those types use and the host
// record through which the names are bound. The optional second file lists
// the typed names, KRVN_API_TYPED(name) a line, for checks over the header.
//
//   make_krvn_api_header <output file> [<typed names file>]
#include <cctype>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database/export_registry.h"
#include "macro/api/api_exports.h"
#include "database/krvn_host.h"

namespace {

// The type names a signature may use for its entry to get a typed pointer:
// the language's and <stdint.h>'s, and the records of the headers below.
const std::set<std::string>& KnownTypes() {
  static const std::set<std::string> known = {
      "void",     "bool",        "char",     "int",       "unsigned",  "double",      "float",
      "int8_t",   "uint8_t",     "int16_t",  "uint16_t",  "int32_t",   "uint32_t",    "int64_t",
      "uint64_t", "size_t",      "const",    "point",     "lgl_addr",  "mat4",        "EntRecord",
      "ModeRecord", "LyrRecord", "AtrRecord", "SymRec",   "ViewRecord", "ListRecord", "PvertRecord",
      "TFileCtlRec", "SavevarRecord", "SvRecord", "StateRecord", "Plane"};
  return known;
}

std::string StripComments(std::string s) {
  for (size_t a; (a = s.find("/*")) != std::string::npos;) {
    const size_t b = s.find("*/", a);
    s.erase(a, b == std::string::npos ? std::string::npos : b + 2 - a);
  }
  return s;
}

std::vector<std::string> Identifiers(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      cur += c;
    } else if (!cur.empty()) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The pointer type of a signature "R name(params)"; empty when a type of it
// is not one the header declares.
std::string PointerType(const std::string& name, const std::string& signature) {
  const std::string sig = StripComments(signature);
  const size_t open = sig.find('(');
  const size_t close = sig.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  std::string result = Trim(sig.substr(0, open));
  // Drop the function's own name from the result part when it is there.
  const std::vector<std::string> resultIds = Identifiers(result);
  if (resultIds.size() > 1 && result.size() >= resultIds.back().size() &&
      result.compare(result.size() - resultIds.back().size(), std::string::npos, resultIds.back()) == 0)
    result = Trim(result.substr(0, result.size() - resultIds.back().size()));
  const std::string params = sig.substr(open + 1, close - open - 1);
  for (const std::string& id : Identifiers(result))
    if (!KnownTypes().count(id)) return {};
  std::stringstream in(params);
  for (std::string param; std::getline(in, param, ',');) {
    std::vector<std::string> ids = Identifiers(param);
    size_t typeIds = 0;
    for (const std::string& id : ids)
      if (id != "const" && id != "unsigned") ++typeIds;
    if (typeIds > 1) ids.pop_back();  // the parameter's name
    for (const std::string& id : ids)
      if (!KnownTypes().count(id)) return {};
  }
  return "typedef " + result + " (*" + name + "_fn)(" + Trim(params) + ");";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make_krvn_api_header <output file> [<typed names file>]\n";
    return 2;
  }
  krvn::RegisterProgramExports();
  std::ostringstream h;
  h << "/* krvn_api.h: the program's exported API for plug-ins and macro\n"
       " * libraries, written from the program's export registry when it is\n"
       " * built. A library receives the host record (its size and a look-up by\n"
       " * name) in InitDMX and binds each name with KRVN_BIND; a name the\n"
       " * program does not export binds to null.\n"
       " *\n"
       " * Short strings are a length byte and that many characters; an output\n"
       " * short string is followed by its maximum (the characters the buffer\n"
       " * holds after the length byte). Entries run on the main thread only. */\n"
       "#ifndef KRVN_API_H\n#define KRVN_API_H\n\n"
       "#include <stdint.h>\n\n"
       "#include \"core/lgl_addr.h\"\n#include \"core/point.h\"\n#include \"core/text_files.h\"\n"
       "#include \"core/drawing_state.h\"\n#include \"database/attributes.h\"\n"
       "#include \"database/entity_record.h\"\n#include \"database/iteration_modes.h\"\n"
       "#include \"database/layers.h\"\n#include \"database/poly_vertices.h\"\n"
       "#include \"database/views.h\"\n#include \"geometry/matrix.h\"\n#include \"geometry/planes.h\"\n"
       "#include \"database/symbol_table.h\"\n#include \"database/krvn_host.h\"\n\n"
       "namespace krvn_api {\n\n"
       "using krvn::AtrRecord;\nusing krvn::EntRecord;\nusing krvn::ListRecord;\nusing krvn::LyrRecord;\n"
       "using krvn::ModeRecord;\nusing krvn::Plane;\nusing krvn::PvertRecord;\nusing krvn::SavevarRecord;\n"
       "using krvn::StateRecord;\nusing krvn::SvRecord;\nusing krvn::SymRec;\nusing krvn::TFileCtlRec;\n"
       "using krvn::ViewRecord;\nusing krvn::lgl_addr;\nusing krvn::mat4;\nusing krvn::point;\n\n"
       "/* The size of the host record this header describes. */\n"
       "inline constexpr uint32_t kKrvnHostSize = " << sizeof(KrvnHost) << ";\n\n";
  size_t typed = 0;
  std::ostringstream typedNames;
  const std::vector<krvn::ExportEntry> entries = krvn::ExportEntries();
  for (const krvn::ExportEntry& e : entries) {
    const std::string type = PointerType(e.name, e.signature);
    if (!type.empty()) {
      h << type << "\n";
      typedNames << "KRVN_API_TYPED(" << e.name << ")\n";
      ++typed;
    } else {
      // Its argument records are the program's own request records: bound
      // untyped, cast by the library to the form in the comment.
      h << "typedef KrvnHostFn " << e.name << "_fn; /* " << StripComments(e.signature) << " */\n";
    }
  }
  h << "\n}  // namespace krvn_api\n\n"
       "/* The entry of a name as its own type; null when the program does not export it. */\n"
       "#define KRVN_BIND(host, name) \\\n"
       "  (reinterpret_cast<krvn_api::name##_fn>((host)->lookup(#name)))\n\n"
       "#endif\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << h.str();
  if (!out) {
    std::cerr << "make_krvn_api_header: cannot write " << argv[1] << "\n";
    return 1;
  }
  if (argc == 3) {
    std::ofstream names(argv[2], std::ios::binary | std::ios::trunc);
    names << typedNames.str();
    if (!names) {
      std::cerr << "make_krvn_api_header: cannot write " << argv[2] << "\n";
      return 1;
    }
  }
  std::cout << "krvn_api.h: " << entries.size() << " names, " << typed << " typed\n";
  return 0;
}
