// The entry points: what a host gets back when creation works, when it is
// too old, and when construction fails part-way.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <new>
#include <stdexcept>

#include "TestHost.h"
#include "VstEntry.h"

using namespace vst2test;

namespace {

// Construction finishes without an exception here, so the flag set in the constructor is the sole
// sign of failure and the factory must check it after building the object.
class FlaggedFailure : public TestPlugin {
 public:
  explicit FlaggedFailure(audioMasterCallback m) : TestPlugin(m) {
    // The pointer is not kept, because the editor's base attaches it to the effect. From then on
    // the plug-in must free it.
    new CountingEditor(this);
    setConstructionFailed();
  }
};

class ThrowingMember : public TestPlugin {
 public:
  explicit ThrowingMember(audioMasterCallback m) : TestPlugin(m) {
    new CountingEditor(this);
    // The TestPlugin base is complete by now, so unwinding runs its destructor, though not
    // ThrowingMember's own.
    throw std::bad_alloc();
  }
};

// An editor whose own constructor fails after its base attached it.
class FailingEditor : public AEffEditor {
 public:
  explicit FailingEditor(AudioEffect* effect) : AEffEditor(effect) { throw std::bad_alloc(); }
};

class EditorFailure : public TestPlugin {
 public:
  explicit EditorFailure(audioMasterCallback m) : TestPlugin(m) {
    try {
      // The throw destroys the AEffEditor base and frees the storage before the catch runs, so a
      // pointer still held by the effect would dangle when the plug-in is destroyed.
      new FailingEditor(this);
    } catch (const std::bad_alloc&) {
      setConstructionFailed();
    }
  }
};

}  // namespace

TEST(VstEntry, CreatesThePluginForAHostThatAnswersItsVersion) {
  Host::reset();
  AEffect* e = vst2::createEffect<TestPlugin>(Host::callback);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->magic, kEffectMagic);
  ASSERT_FALSE(Host::calls.empty());
  EXPECT_EQ(Host::calls[0].opcode, audioMasterVersion);
  dispatch(e, effClose);
}

TEST(VstEntry, FailuresGiveNullAndFreeWhatWasBuilt) {
  Host::reset();
  const int plugins = TestPlugin::live;
  const int editors = CountingEditor::live;

  EXPECT_EQ(vst2::createEffect<FlaggedFailure>(Host::callback), nullptr);
  EXPECT_EQ(vst2::createEffect<ThrowingMember>(Host::callback), nullptr);
  EXPECT_EQ(vst2::createEffect<EditorFailure>(Host::callback), nullptr);
  EXPECT_EQ(vst2::createEffect<TestPlugin>(nullptr), nullptr);

  Host::versionAnswer = 0;
  EXPECT_EQ(vst2::createEffect<TestPlugin>(Host::callback), nullptr);

  EXPECT_EQ(TestPlugin::live, plugins);
  EXPECT_EQ(CountingEditor::live, editors);
}

// The module built from the test plug-in with the plug-in module settings:
// both entry points exported, nothing else.
TEST(VstEntry, ModuleExportsOnlyTheEntryPoints) {
  void* module = dlopen(QNL_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto pluginMain = reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain"));
  auto oldMain = reinterpret_cast<VstPluginMainProc>(dlsym(module, "main"));
  ASSERT_NE(pluginMain, nullptr);
  ASSERT_NE(oldMain, nullptr);
  EXPECT_EQ(dlsym(module, "qnl_test_module_internal"), nullptr);

  Host::reset();
  for (VstPluginMainProc entry : {pluginMain, oldMain}) {
    AEffect* e = entry(Host::callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numParams, TestPlugin::kParams);
    dispatch(e, effClose);
  }
  Host::versionAnswer = 0;
  EXPECT_EQ(pluginMain(Host::callback), nullptr);
  dlclose(module);
}
