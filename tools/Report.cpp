#include "tools/Report.h"

#include <cstdio>

#include "app/Unit1.h"
#include "toolkit/Application.h"
#include "tools/HeadlessMachine.h"

namespace quarzel {

namespace {

// The controls whose captions and enabled states start-up decides, in the
// order of the window: identity and speed, features, caches, memory and
// version, the serial-number line.
constexpr const char* kValueControls[] = {
    "Panel1",  "Panel3",  "Panel4",  "Panel5",  "Panel2",  "Panel7",  "Panel8",
    "Label12", "Label13", "Label16", "Label22", "Label21", "Label4",  "Label17",
    "Label44", "Label28", "Label32", "Label33", "Label34", "Label38", "Label39",
    "Panel11", "Panel12", "Panel10", "Label40", "Label49",
};

std::vector<ControlState> ValueControls(const TForm1& form) {
  std::vector<ControlState> states;
  for (const char* name : kValueControls) {
    const auto* control = dynamic_cast<const TControl*>(form.FindComponent(name));
    if (!control) throw std::logic_error(std::string("the main window has no ") + name);
    states.push_back({name, control->Caption(), control->Enabled()});
  }
  return states;
}

std::string BoxTexts(const std::vector<ShownMessageBox>& boxes) {
  std::string text;
  for (const ShownMessageBox& box : boxes) {
    if (!text.empty()) text += "; ";
    text += box.text;
  }
  return text;
}

// The application and its main window for the length of one report; the
// window is never shown, as no renderer is installed.
class HiddenProgram {
 public:
  HiddenProgram() : application_(nullptr) {
    application_.SetTitle("Quarzel");
    application_.CreateForm(Form1);
    form_ = Form1;
  }
  ~HiddenProgram() {
    if (Form1 == form_) Form1 = nullptr;
  }
  TForm1& Form() { return *form_; }

 private:
  TApplication application_;
  TForm1* form_ = nullptr;
};

}  // namespace

WindowReport BuildReport(Machine& machine) {
  HeadlessMachine headless(machine);
  ScopedMachine installed(headless);
  try {
    HiddenProgram program;
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("start-up ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    WindowReport report{ValueControls(program.Form()), program.Form().ReportLines()};
    if (!headless.MessageBoxes().empty()) {
      throw StartupError("the report ended in an error: " + BoxTexts(headless.MessageBoxes()));
    }
    return report;
  } catch (const StartupError&) {
    throw;
  } catch (const std::exception& error) {
    throw StartupError("start-up ended in an error: " + ErrorBoxText(error.what()));
  }
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\b':
        json += "\\b";
        break;
      case '\f':
        json += "\\f";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

std::string HexEscaped(std::string_view text, std::string_view alsoEscaped) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || alsoEscaped.find(c) != std::string_view::npos) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string TerminalLine(std::string_view line) { return HexEscaped(line, "\\"); }

std::string TerminalName(std::string_view name) { return HexEscaped(name, "\\"); }

std::string ReportJson(const WindowReport& report) {
  std::string json = "{\n  \"controls\": [";
  const char* separator = "\n";
  for (const ControlState& control : report.controls) {
    json += separator;
    json += "    {\"name\": " + JsonString(control.name) +
            ", \"caption\": " + JsonString(control.caption) +
            ", \"enabled\": " + (control.enabled ? "true" : "false") + "}";
    separator = ",\n";
  }
  json += "\n  ],\n  \"report\": [";
  separator = "\n";
  for (const std::string& line : report.lines) {
    json += separator;
    json += "    " + JsonString(line);
    separator = ",\n";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace quarzel
