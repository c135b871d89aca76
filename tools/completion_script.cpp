#include "tools/completion_script.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tools/tool_help.h"

namespace kestrune::cli {
namespace {

// What a word may be, told by the name the help gives it.
enum class WordKind { kNothing, kFile, kDirectory, kXml };

WordKind KindOf(std::string_view metavariable) {
  if (metavariable == "DIR") return WordKind::kDirectory;
  if (metavariable == "XML") return WordKind::kXml;
  for (const std::string_view file : {"FILE", "OUT", "REPLY", "DIR|FILE"}) {
    if (metavariable.substr(0, file.size()) == file) return WordKind::kFile;
  }
  return WordKind::kNothing;
}

// The shell function that completes a word of that kind.
std::string_view CompleterOf(WordKind kind) {
  switch (kind) {
    case WordKind::kFile: return "_kestrune_files";
    case WordKind::kDirectory: return "_kestrune_directories";
    case WordKind::kXml: return "_kestrune_xml";
    case WordKind::kNothing: break;
  }
  return "";
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \n", at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string_view Unbracketed(std::string_view word) {
  while (!word.empty() && (word.front() == '[')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ']')) word.remove_suffix(1);
  return word;
}

// The name the Options list gives an option's value ("  -o OUT  ...").
std::string_view ValueName(std::string_view help, std::string_view option) {
  const std::string line = "\n  " + std::string(option) + " ";
  const std::size_t at = help.find(line);
  if (at == std::string_view::npos) return "";
  const std::size_t start = at + line.size();
  const std::vector<std::string_view> words = Words(help.substr(start, help.find('\n', start) - start));
  return words.empty() ? "" : words[0];
}

// The name the usage line gives the first argument that is no option.
std::string_view PositionalName(const Command& command) {
  if (command.maxPositionals == 0) return "";
  const std::string_view usage = command.help.substr(0, command.help.find("\n\n"));
  const std::vector<std::string_view> words = Words(usage);
  for (std::size_t i = 3; i < words.size(); ++i) {  // after "Usage: kestrune NAME"
    const std::string_view word = Unbracketed(words[i]);
    if (word == "|") continue;
    if (word.size() > 1 && word[0] == '-') {
      for (const OptionRule& rule : command.options) {
        if (rule.name == word && rule.takesValue) ++i;
      }
      continue;
    }
    return word;
  }
  return "";
}

std::string Quoted(const std::vector<std::string_view>& words) {
  std::string out;
  for (const std::string_view word : words) out += (out.empty() ? "" : " ") + std::string(word);
  return "\"" + out + "\"";
}

constexpr std::string_view kHelpers = R"(# bash completion for kestrune(1), made from the tool's help texts.

_kestrune_files() { mapfile -t COMPREPLY < <(compgen -f -- "$1"); }
_kestrune_directories() { mapfile -t COMPREPLY < <(compgen -d -- "$1"); }
# XML is a text or @FILE: only @FILE is completed.
_kestrune_xml() {
  [[ $1 == @* ]] || return 0
  mapfile -t COMPREPLY < <(compgen -f -- "${1#@}" | sed 's/^/@/')
}

_kestrune() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command=${COMP_WORDS[1]}
  COMPREPLY=()
  # --option=VALUE comes as three words.
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
)";

}  // namespace

std::string CompletionScript() {
  std::vector<std::string_view> names;
  for (const Command* command : Commands()) names.push_back(command->name);
  std::vector<std::string_view> first = names;
  for (const std::string_view word : {"help", "--help", "--version"}) first.push_back(word);

  std::string script(kHelpers);
  script += "  if ((COMP_CWORD == 1)); then\n";
  script += "    mapfile -t COMPREPLY < <(compgen -W " + Quoted(first) + " -- \"$cur\")\n";
  script += "    return 0\n  fi\n";
  script += "  if [[ $command == help ]]; then\n";
  script += "    ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W " + Quoted(names) + " -- \"$cur\")\n";
  script += "    return 0\n  fi\n";

  script += "  case \"$command $prev\" in\n";
  for (const Command* command : Commands()) {
    for (const OptionRule& rule : command->options) {
      if (!rule.takesValue) continue;
      const std::string_view completer = CompleterOf(KindOf(ValueName(command->help, rule.name)));
      script += "    \"" + std::string(command->name) + " " + std::string(rule.name) + "\") " +
                (completer.empty() ? std::string() : std::string(completer) + " \"$cur\"; ") + "return 0 ;;\n";
    }
  }
  script += "  esac\n";

  script += "  if [[ $cur == -* ]]; then\n    case $command in\n";
  for (const Command* command : Commands()) {
    std::vector<std::string_view> options;
    for (const OptionRule& rule : command->options) options.push_back(rule.name);
    options.push_back("--help");
    script += "      " + std::string(command->name) + ") mapfile -t COMPREPLY < <(compgen -W " + Quoted(options) +
              " -- \"$cur\") ;;\n";
  }
  script += "    esac\n    return 0\n  fi\n";

  script += "  case $command in\n";
  for (const Command* command : Commands()) {
    const std::string_view completer = CompleterOf(KindOf(PositionalName(*command)));
    if (!completer.empty())
      script += "    " + std::string(command->name) + ") " + std::string(completer) + " \"$cur\" ;;\n";
  }
  script += "  esac\n  return 0\n}\n\ncomplete -o filenames -F _kestrune kestrune\n";
  return script;
}

}  // namespace kestrune::cli
