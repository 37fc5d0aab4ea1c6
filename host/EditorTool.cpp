/*
 * Runs the editor command from its arguments to the finished PNG. parse() turns the arguments into
 * EditorOptions without touching the plug-in; runEditorTool then loads and starts it, selects the
 * program, opens the editor, sets the parameters and plays the mouse actions through an
 * EditorDriver. The order matters, because each step builds on the state the one before left in
 * the plug-in. Automation notices gather in the PluginHost meanwhile and are printed before the
 * picture is saved.
 */
#include "EditorTool.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "CommandLine.h"
#include "EditorDriver.h"
#include "MidiRenderer.h"
#include "PluginHost.h"

namespace qnl::host {
namespace {

constexpr const char* kPrefix = "qnl-host: ";

// Click and Press use v[0] and v[1] as X,Y; the drags use all four as X0,Y0,X1,Y1.
struct MouseAction {
  enum Kind { Click, Press, Drag, FineDrag } kind;
  int32_t v[4];
};

struct EditorOptions {
  std::string plugin;
  std::string output;
  // Empty when --program was not given; the plug-in then keeps the program it starts with.
  std::optional<int32_t> program;
  std::vector<std::pair<int32_t, float>> params;
  std::vector<MouseAction> actions;
};

// "a,b" or "a,b,c,d" of whole numbers from -10000 to 10000.
bool parseInts(const std::string& s, int32_t* out, int count) {
  // Reads exactly `count` numbers. For "55,215" and 2, the first read stops at the comma, the next
  // pass steps over it, and the second read ends at `end`. "55,215,3" fails the final test because
  // text is left over. `out` may be partly written when the result is false.
  const char* p = s.data();
  const char* end = s.data() + s.size();
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (p == end || *p != ',') return false;
      ++p;
    }
    auto r = std::from_chars(p, end, out[i]);
    if (r.ec != std::errc() || out[i] < -10000 || out[i] > 10000) return false;
    p = r.ptr;
  }
  return p == end;
}

std::optional<EditorOptions> parse(std::span<const std::string> args, std::string& error) {
  EditorOptions o;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    // Every option of this command takes a value, so there is no list of flags: whatever starts
    // with "--" either holds a '=' or uses up the next word.
    const bool isOption = name.rfind("--", 0) == 0;
    if (!isOption) {
      positional.push_back(name);
      continue;
    }
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    if (name == "--program") {
      int32_t n = 0;
      // parseInts also limits the number to 10000; whether the plug-in has that program is checked
      // after loading.
      if (!parseInts(value, &n, 1) || n < 0) {
        error = "--program: not a program number: " + value;
        return std::nullopt;
      }
      o.program = n;
    } else if (name == "--param") {
      // A failed setting leaves a blank entry in `o`, which is discarded with the nullopt.
      if (!parsePluginParameter(value, o.params.emplace_back(), error)) return std::nullopt;
    } else if (name == "--click" || name == "--press" || name == "--drag" ||
               name == "--fine-drag") {
      // Value-initialized, so the two coordinates a click or press does not use are 0.
      MouseAction a{};
      const bool isDrag = name == "--drag" || name == "--fine-drag";
      if (!parseInts(value, a.v, isDrag ? 4 : 2)) {
        error = name + ": expected " + (isDrag ? "X0,Y0,X1,Y1" : "X,Y") + ": " + value;
        return std::nullopt;
      }
      a.kind = name == "--click"   ? MouseAction::Click
               : name == "--press" ? MouseAction::Press
               : name == "--drag"  ? MouseAction::Drag
                                   : MouseAction::FineDrag;
      o.actions.push_back(a);
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  if (positional.size() != 2) {
    error = "editor: expected PLUGIN.so OUTPUT.png";
    return std::nullopt;
  }
  o.plugin = positional[0];
  o.output = positional[1];
  return o;
}

}  // namespace

int runEditorTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Must come before parse(), which would take "--help" for an option that needs a value. The
  // result is 0 for help or success, 2 for a bad command line or a program number the plug-in
  // lacks, and 1 for the other failures.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << usageText("editor");
      return 0;
    }
  }
  std::string error;
  const auto o = parse(args, error);
  if (!o) {
    err << kPrefix << error << '\n';
    return 2;
  }
  PluginHost host;
  auto plugin = host.load(o->plugin, error);
  if (!plugin) {
    err << kPrefix << error << '\n';
    return 1;
  }
  // Checked against the loaded plug-in before it is started, since parsing could only test the
  // form of each setting.
  if (!parametersFit(*plugin, o->params, error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  plugin->start(44100.0, 512);
  if (o->program) {
    if (*o->program >= plugin->numPrograms()) {
      err << kPrefix << "--program: the plug-in has " << plugin->numPrograms() << " programs\n";
      return 2;
    }
    plugin->setProgram(*o->program);
  }
  // Declared after `host` and `plugin`, so on every return it is destroyed first and can still
  // send its close to a loaded plug-in.
  EditorDriver editor(*plugin);
  if (!editor.hasEditor()) {
    err << kPrefix << o->plugin << " has no editor\n";
    return 1;
  }
  if (!editor.open()) {
    err << kPrefix << "the editor of " << o->plugin << " did not open\n";
    return 1;
  }
  // Comes after setProgram, because selecting a program normally replaces the parameter values.
  for (const auto& [index, value] : o->params) plugin->setParameter(index, value);
  editor.idle();
  // Drops notices from the start-up and the settings above, so the report holds what the mouse
  // actions caused.
  host.clearAutomation();
  for (const MouseAction& a : o->actions) {
    bool ok = false;
    switch (a.kind) {
      case MouseAction::Click:
        ok = editor.click(a.v[0], a.v[1]);
        break;
      case MouseAction::Press:
        ok = editor.press(a.v[0], a.v[1]);
        break;
      case MouseAction::Drag:
        ok = editor.drag(a.v[0], a.v[1], a.v[2], a.v[3]);
        break;
      case MouseAction::FineDrag:
        // The 8 is Shift, as listed for the modifiers in EditorDriver.h.
        ok = editor.drag(a.v[0], a.v[1], a.v[2], a.v[3], 8);
        break;
    }
    if (!ok) {
      err << kPrefix << "the editor took no mouse input\n";
      return 1;
    }
    // Gives the editor its idle time after each action, so the next action and the picture meet an
    // updated editor.
    editor.idle();
  }
  // What the actions sent, then where the parameters they touched ended up.
  std::vector<int32_t> touched;
  for (const AutomationNotice& n : host.automation()) {
    out << "automation " << n.index << " = " << n.value << '\n';
    // Each parameter is listed once, in the order first touched: notices for 3, 3 and 5 print
    // three automation lines but two parameter lines. An index outside the plug-in's range is
    // still printed above but not looked up.
    if (n.index >= 0 && n.index < plugin->numParams() &&
        std::find(touched.begin(), touched.end(), n.index) == touched.end())
      touched.push_back(n.index);
  }
  for (int32_t index : touched)
    out << "parameter " << index << " " << plugin->parameterName(index) << ": "
        << plugin->parameterDisplay(index) << '\n';
  // Taken while the editor is open and with no release sent after a --press, which is how the
  // picture can show a control held.
  if (!editor.savePng(o->output, error)) {
    err << kPrefix << error << '\n';
    return 1;
  }
  out << "wrote " << o->output << '\n';
  return 0;
}

}  // namespace qnl::host
