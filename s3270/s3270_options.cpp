#include "s3270/s3270_options.h"

#include "s3270/host_name.h"

namespace s3270 {

namespace {

// "2" to "5" as s3270 takes them (a colour model), or a full name such as 3278-2 or 3279-4-E.
std::optional<tn3270::Model> modelNamed(const std::string& text) {
  if (text.size() == 1 && text[0] >= '2' && text[0] <= '5')
    return tn3270::Model{true, static_cast<uint8_t>(text[0] - '0'), true};
  std::optional<tn3270::Model> model = tn3270::parseModel(text);
  // s3270's models always have the extended data stream, named or not.
  if (model) model->extended = true;
  return model;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args,
                                    const std::string& program, std::vector<std::string>* errors) {
  Options options;
  auto usage = [&](std::string first) {
    errors->push_back(std::move(first));
    errors->push_back("Usage: " + program + " [options] [prefix:][LUname@]hostname[:port]");
    errors->push_back("Use --help for the list of options");
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-model" || arg == "-port") {
      if (i + 1 >= args.size()) {
        errors->push_back("Missing value for '" + arg + "'");
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (arg == "-model") {
        std::optional<tn3270::Model> model = modelNamed(value);
        if (!model) {
          errors->push_back("Invalid model number: " + value);
          return std::nullopt;
        }
        options.model = *model;
      } else {
        std::optional<uint16_t> port = parsePort(value);
        if (!port) {
          errors->push_back("Invalid port: " + value);
          return std::nullopt;
        }
        options.port = *port;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("Unknown or incomplete option: " + arg);
    } else if (options.host) {
      return usage("Extra argument: " + arg);
    } else {
      options.host = arg;
    }
  }
  return options;
}

}  // namespace s3270
