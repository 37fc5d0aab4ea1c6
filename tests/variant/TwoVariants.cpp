// An executable linked with the KestrinVst and the KestrinAU build of the
// engine (tests/variant/CMakeLists.txt). It must never link: each build
// variant brings its marker into the binary, and two markers clash.

int main() {
  return 0;
}
