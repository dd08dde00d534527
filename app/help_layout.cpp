// The manual-page layout of --help over CLI11's formatter: the option column as wide as the longest name
// of the program being shown, so that each option's text starts on its own line, and long texts wrapped
// under that column.
#include "app/help_layout.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace quillmere {

namespace {

constexpr std::size_t LineWidth = 100;
constexpr std::size_t Indent = 2;
constexpr std::size_t Gap = 2;
constexpr std::size_t MinTextWidth = 30;

// CLI11 appends its checks to the type name ("DIR:DIR", "window|terminal:{window,terminal}"): the name
// is what comes before them.
std::string argumentName(const CLI::Option* option) {
  const std::string full = option->get_type_name();
  return full.substr(0, full.find(':'));
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The words of a text in lines that fit beside the option column.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class ManualHelp final : public CLI::Formatter {
public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    column_ = 0;
    for (const CLI::Option* option : app->get_options()) {
      column_ = std::max(column_, entry(option, option->get_positional()).size());
    }
    for (const CLI::App* sub : app->get_subcommands({})) column_ = std::max(column_, sub->get_name().size());
    return CLI::Formatter::make_help(app, std::move(name), mode);
  }

  std::string make_option(const CLI::Option* option, bool positional) const override {
    std::string text = option->get_description();
    if (!option->get_default_str().empty()) text += " (default: " + option->get_default_str() + ")";
    return line(entry(option, positional), text);
  }

  std::string make_subcommand(const CLI::App* sub) const override {
    return line(sub->get_name(), sub->get_description());
  }

  // The synopsis names the options a run cannot go without, as the manual page's does.
  std::string make_usage(const CLI::App* app, std::string name) const override {
    std::string usage = get_label("Usage") + ":" + (name.empty() ? "" : " " + name);
    bool optional = false;
    for (const CLI::Option* option :
         app->get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
      if (option->get_required()) {
        usage += " " + usualName(option);
      } else {
        optional = true;
      }
    }
    if (optional) usage += " [" + get_label("OPTIONS") + "]";
    for (const CLI::Option* option :
         app->get_options([](const CLI::Option* o) { return o->get_positional(); })) {
      usage += " " + make_option_usage(option);
    }
    if (!app->get_subcommands({}).empty()) {
      usage += app->get_require_subcommand_min() > 0 ? " SUBCOMMAND" : " [SUBCOMMAND]";
    }
    return usage + "\n";
  }

  // Positional arguments are named in capitals, as the synopsis of a manual page names them.
  std::string make_option_usage(const CLI::Option* option) const override {
    const std::string name = upper(option->get_name(true, false));
    return option->get_required() ? name : "[" + name + "]";
  }

private:
  // "-h, --help", "--data DIR": every name of the option, then its argument's.
  static std::string entry(const CLI::Option* option, bool positional) {
    if (positional) return upper(option->get_name(true, false));
    std::string names;
    for (const std::string& letter : option->get_snames()) names += (names.empty() ? "-" : ", -") + letter;
    for (const std::string& word : option->get_lnames()) names += (names.empty() ? "--" : ", --") + word;
    return names + argument(option);
  }

  // "--data DIR": the option's usual name and its argument's, for the synopsis.
  static std::string usualName(const CLI::Option* option) {
    const auto& words = option->get_lnames();
    return (words.empty() ? "-" + option->get_snames().front() : "--" + words.front()) + argument(option);
  }

  static std::string argument(const CLI::Option* option) {
    const std::string name = argumentName(option);
    return option->get_type_size() != 0 && !name.empty() ? " " + name : "";
  }

  // The left column, then the text from the text column on, its further lines under it.
  std::string line(const std::string& left, const std::string& text) const {
    const std::size_t textColumn = Indent + column_ + Gap;
    const std::size_t room = textColumn + MinTextWidth < LineWidth ? LineWidth - textColumn : MinTextWidth;
    std::string out = std::string(Indent, ' ') + left;
    bool first = true;
    for (const std::string& part : wrap(text, room)) {
      out += first ? std::string(textColumn - out.size(), ' ') : "\n" + std::string(textColumn, ' ');
      out += part;
      first = false;
    }
    return out + "\n";
  }

  mutable std::size_t column_ = 0;
};

}  // namespace

void useManualHelp(CLI::App& app) {
  app.formatter(std::make_shared<ManualHelp>());
  app.set_help_flag("-h,--help", "show this help and exit");
  // A complaint quotes the arguments it refused: their control characters never reach the terminal.
  app.failure_message(
      [](const CLI::App*, const CLI::Error& error) { return kit::usageFailureText(error.what()); });
}

}  // namespace quillmere
