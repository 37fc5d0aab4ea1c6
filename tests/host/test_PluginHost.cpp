/*
 * Checks how the host loads a plug-in, drives it and answers its calls. A PluginHost loads a
 * library and returns an object wrapping the plug-in's AEffect record; requests go out through
 * that object, and the plug-in's own calls come back through the static PluginHost::callback,
 * which reaches the host from the record. The host keeps the callback counts, the automation log
 * and the last load status, which the tests read afterwards. Each host is declared before its
 * plug-ins, so it is destroyed after them.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"

namespace qnl::host {
namespace {

using test::loadImpulse;

TEST(PluginHost, LoadFailuresAreReportedWithTheirCause) {
  test::TempDir dir;
  // This file exists but holds plain text, so it passes the checks that stop a missing path or a
  // directory and fails only when it is loaded as a library.
  test::writeFile(dir / "text.so", {'h', 'e', 'l', 'l', 'o'});
  const struct {
    std::string path;
    LoadStatus status;
    const char* message;
  } cases[] = {
      {(dir / "missing.so").string(), LoadStatus::CannotOpenLibrary, "not found"},
      {dir.path().string(), LoadStatus::CannotOpenLibrary, "not a file"},
      {(dir / "text.so").string(), LoadStatus::CannotOpenLibrary, "cannot load plug-in"},
      {QNL_TEST_NO_ENTRY_MODULE, LoadStatus::NoEntryPoint, "no VSTPluginMain or main entry point"}};
  for (const auto& c : cases) {
    PluginHost host;
    std::string error;
    EXPECT_FALSE(host.load(c.path, error)) << c.path;
    EXPECT_EQ(host.lastLoadStatus(), c.status) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(PluginHost, AHostAnsweringVersionZeroGetsNoPlugin) {
  HostConfig config;
  config.vstVersion = 0;
  PluginHost host(config);
  std::string error;
  EXPECT_FALSE(host.load(QNL_TEST_IMPULSE_PLUGIN, error));
  EXPECT_EQ(host.lastLoadStatus(), LoadStatus::EntryReturnedNull);
  // The plug-in asks for the version once, gets 0 and returns null before sending its construction
  // notice, so the automation log stays empty.
  EXPECT_EQ(host.callbackCount(audioMasterVersion), 1u);
  EXPECT_EQ(host.automationCount(), 0u);

  // The version is not fixed when the host is constructed: once it is raised the same host can
  // load, and the status of the failed attempt is replaced.
  host.setVstVersion(2400);
  EXPECT_TRUE(host.load(QNL_TEST_IMPULSE_PLUGIN, error)) << error;
  EXPECT_EQ(host.lastLoadStatus(), LoadStatus::Ok);
}

TEST(PluginHost, TheEntryPointCanBeChosen) {
  const struct {
    EntryPoint entry;
    int32_t version;  // the test module marks records made through main with 4
  } cases[] = {{EntryPoint::Auto, 3}, {EntryPoint::VSTPluginMain, 3}, {EntryPoint::Main, 4}};
  for (const auto& c : cases) {
    HostConfig config;
    config.entryPoint = c.entry;
    PluginHost host(config);
    auto plugin = loadImpulse(host);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->version(), c.version);
  }
  HostConfig config;
  config.entryPoint = EntryPoint::Main;
  PluginHost host(config);
  std::string error;
  EXPECT_FALSE(host.load(QNL_TEST_NO_ENTRY_MODULE, error));
  EXPECT_NE(error.find("no main entry point"), std::string::npos) << error;
}

TEST(PluginHost, RecordAndNoticesSentDuringConstruction) {
  PluginHost host;
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->effect()->magic, kEffectMagic);
  // The callback receives the record and no host, so user has to lead back to the host that loaded
  // it.
  EXPECT_EQ(plugin->effect()->user, &host);
  EXPECT_EQ(plugin->numPrograms(), 4);
  EXPECT_EQ(plugin->numParams(), 3);
  EXPECT_EQ(plugin->numInputs(), 0);
  EXPECT_EQ(plugin->numOutputs(), 2);
  EXPECT_TRUE(plugin->hasFlag(effFlagsIsSynth | effFlagsCanReplacing));
  EXPECT_FALSE(plugin->hasFlag(effFlagsHasEditor));
  EXPECT_EQ(fourCCToString(plugin->uniqueId()), "QhTp");
  // The notice came before the host had the record: it is still this host's.
  EXPECT_EQ(host.automation(), (std::vector<AutomationNotice>{{99, 0.25f}}));
}

TEST(PluginHost, TextsAreReadFromGuardedBuffers) {
  PluginHost host;
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  plugin->start(44100, 64);
  EXPECT_EQ(plugin->parameterName(0), "Gain");
  EXPECT_EQ(plugin->parameterDisplay(1), "On");
  EXPECT_EQ(plugin->parameterLabel(0), "dB");
  EXPECT_EQ(plugin->effectName(), "Impulse");
  EXPECT_EQ(plugin->vendorString(), "Test Vendor");
  EXPECT_EQ(plugin->productString(), "Impulse Product");
  EXPECT_EQ(plugin->vendorVersion(), 7);
  EXPECT_EQ(plugin->vstVersion(), 2400);

  const TextResult fine = plugin->text(effGetParamLabel, 0, kVstParamStrCapacity);
  EXPECT_TRUE(fine.terminated);
  EXPECT_FALSE(fine.overran);
  // The test module writes 13 bytes into the 9-byte label buffer of index 2.
  const TextResult over = plugin->text(effGetParamLabel, 2, kVstParamStrCapacity);
  // The text stops at the buffer's nine bytes, none of which is a terminator; what was written
  // past them counts as an overrun and is left out.
  EXPECT_TRUE(over.overran);
  EXPECT_FALSE(over.terminated);
  EXPECT_EQ(over.text, "far too l");
}

TEST(PluginHost, ProgramsPinsAndCapabilities) {
  PluginHost host;
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  plugin->open();
  EXPECT_EQ(plugin->program(), 0);
  plugin->setProgram(2);
  EXPECT_EQ(plugin->program(), 2);
  EXPECT_EQ(plugin->programName(), "Third");
  plugin->setProgramName("A name longer than twenty-four characters");
  // Cut to 23 characters, which leaves one of 24 bytes for the terminator.
  EXPECT_EQ(plugin->programName(), "A name longer than twen");
  EXPECT_EQ(plugin->programNameIndexed(1), "Second");
  // Index 4 is one past the last program. Like the pins below, an index out of range gives an
  // empty optional, not an empty value.
  EXPECT_EQ(plugin->programNameIndexed(4), std::nullopt);

  const auto pin = plugin->outputProperties(1);
  ASSERT_TRUE(pin);
  EXPECT_STREQ(pin->label, "Right");
  EXPECT_EQ(pin->flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_FALSE(plugin->outputProperties(2));
  EXPECT_FALSE(plugin->inputProperties(0));
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(plugin->canDo("receiveVstTimeInfo"), 0);
}

TEST(MidiEventList, BuildsAVstEventsListUpToItsCapacity) {
  MidiEventList list(3);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.addMidi(17, 0x93, 60, 90));
  const char dump[] = {static_cast<char>(0xF0), 0x7E, static_cast<char>(0xF7)};
  EXPECT_TRUE(list.addSysEx(5, dump, 3));
  VstEvent odd{};
  odd.type = 99;
  odd.byteSize = 16;
  odd.deltaFrames = 2;
  EXPECT_TRUE(list.addEvent(odd));
  EXPECT_FALSE(list.addMidi(0, 0x80, 60, 0));
  ASSERT_EQ(list.size(), 3u);

  VstEvents* events = list.vstEvents();
  ASSERT_EQ(events->numEvents, 3);
  EXPECT_EQ(events->reserved, 0);
  // VST 2 declares two slots here for a list of variable length, so the third entry is reached
  // through a pointer.
  VstEvent* const* entries = events->events;
  const auto* midi = reinterpret_cast<const VstMidiEvent*>(entries[0]);
  EXPECT_EQ(midi->type, kVstMidiType);
  EXPECT_EQ(midi->byteSize, static_cast<int32_t>(sizeof(VstMidiEvent)));
  EXPECT_EQ(midi->deltaFrames, 17);
  // Plain char may be signed, and 0x93 would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(midi->midiData[0]), 0x93);
  EXPECT_EQ(midi->midiData[1], 60);
  EXPECT_EQ(midi->midiData[2], 90);
  EXPECT_EQ(midi->midiData[3], 0);
  const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(entries[1]);
  EXPECT_EQ(sysex->type, kVstSysExType);
  EXPECT_EQ(sysex->dumpBytes, 3);
  // The list keeps the caller's pointer and does not copy the dump, so the bytes must stay alive
  // while the list is in use.
  EXPECT_EQ(sysex->sysexDump, dump);
  EXPECT_EQ(entries[2]->type, 99);
  EXPECT_EQ(entries[2]->deltaFrames, 2);

  list.clear();
  // The pointer taken before clear() still sees the list, because clearing resets the count and
  // keeps the storage.
  EXPECT_EQ(events->numEvents, 0);
  EXPECT_TRUE(list.addMidi(0, 0x80, 60, 0));
  EXPECT_EQ(list.vstEvents(), events);  // the same storage is reused

  MidiEventList big(5000);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(big.addMidi(i, 0x90, 60, 1));
  ASSERT_NE(big.event(4999), nullptr);
  EXPECT_EQ(big.event(4999)->deltaFrames, 4999);
  EXPECT_EQ(big.event(5000), nullptr);
}

TEST(PluginHost, ProcessAddsAndProcessReplacingOverwrites) {
  PluginHost host;
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  plugin->start(48000, 16);
  ASSERT_EQ(plugin->preparedFrames(), 16);
  EXPECT_TRUE(host.midiRequested());

  MidiEventList events(4);
  events.addMidi(3, 0x90, 64, 127);
  EXPECT_EQ(plugin->processEvents(events), 1);
  plugin->fillOutputs(0.5f);
  ASSERT_TRUE(plugin->renderAccumulating(16));
  for (int f = 0; f < 16; ++f) {
    // The buffer holds 0.5 beforehand and the impulse adds 127 / 127 at frame 3, giving 1.5; the
    // right channel gains 64 / 127 there.
    EXPECT_FLOAT_EQ(plugin->output(0)[f], f == 3 ? 1.5f : 0.5f) << f;
    EXPECT_FLOAT_EQ(plugin->output(1)[f], f == 3 ? 0.5f + 64 / 127.0f : 0.5f) << f;
  }

  // Events have to be sent again for each block, since the previous render used them up. The 0.5
  // filled in next must vanish, as replacing ignores what the buffer held.
  plugin->processEvents(events);
  plugin->fillOutputs(0.5f);
  ASSERT_TRUE(plugin->renderReplacing(16));
  for (int f = 0; f < 16; ++f) EXPECT_FLOAT_EQ(plugin->output(0)[f], f == 3 ? 1.0f : 0.0f) << f;

  EXPECT_FALSE(plugin->renderReplacing(17));  // more than prepared: nothing is called
  plugin->prepareBuffers(4096);
  EXPECT_TRUE(plugin->renderReplacing(4096));
}

TEST(PluginHost, CallbackAnswers) {
  HostConfig config;
  config.currentId = vstFourCC('A', 'B', 'C', 'D');
  PluginHost host(config);
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  // The host answers questions about rate and block size with the values set here, so they come
  // before the calls.
  plugin->setSampleRate(96000);
  plugin->setBlockSize(128);
  AEffect* e = plugin->effect();
  const auto call = [e](int32_t opcode, void* ptr = nullptr) {
    return PluginHost::callback(e, opcode, 0, 0, ptr, 0.0f);
  };
  EXPECT_EQ(call(audioMasterVersion), 2400);
  EXPECT_EQ(call(audioMasterCurrentId), vstFourCC('A', 'B', 'C', 'D'));
  EXPECT_EQ(call(audioMasterGetSampleRate), 96000);
  EXPECT_EQ(call(audioMasterGetBlockSize), 128);
  EXPECT_EQ(call(audioMasterGetCurrentProcessLevel), 1);
  EXPECT_EQ(call(audioMasterGetTime), 0);
  EXPECT_EQ(call(audioMasterCanDo, const_cast<char*>("sendVstMidiEvent")), 1);
  EXPECT_EQ(call(audioMasterCanDo, const_cast<char*>("offline")), 0);
  EXPECT_EQ(call(audioMasterCanDo), 0);
  EXPECT_EQ(call(12345), 0);
  char vendor[kVstMaxVendorStrLen];
  // Filled with x so that the comparison below can only succeed if the callback writes the
  // terminator too.
  std::memset(vendor, 'x', sizeof vendor);
  EXPECT_EQ(call(audioMasterGetVendorString, vendor), 1);
  EXPECT_STREQ(vendor, "Quenlace");
  EXPECT_EQ(host.callbackCount(audioMasterVersion), 2u);  // entry point and the call above
  EXPECT_EQ(host.callbackCount(12345), 1u);

  // A call no host can be found for is answered with 0.
  EXPECT_EQ(PluginHost::callback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0);
}

TEST(PluginHost, TheAutomationLogIsBoundedAndCanBeCleared) {
  HostConfig config;
  config.automationCapacity = 3;
  PluginHost host(config);
  auto plugin = loadImpulse(host);  // one notice during construction
  ASSERT_TRUE(plugin);
  // The log keeps the oldest notices: with room for 3 it holds indices 99, 0 and 1, while those
  // for 2, 3 and 4 are only counted as dropped.
  for (int i = 0; i < 5; ++i)
    PluginHost::callback(plugin->effect(), audioMasterAutomate, i, 0, nullptr, 0.1f * i);
  EXPECT_EQ(host.automationCount(), 3u);
  EXPECT_EQ(host.automationDropped(), 3u);
  EXPECT_EQ(host.automation().back(), (AutomationNotice{1, 0.1f}));
  host.clearAutomation();
  EXPECT_TRUE(host.automation().empty());
  EXPECT_EQ(host.automationDropped(), 0u);
  // Clearing has to free the room as well as reset the dropped count, or this notice would not be
  // logged.
  PluginHost::callback(plugin->effect(), audioMasterAutomate, 7, 0, nullptr, 0.5f);
  EXPECT_EQ(host.automation(), (std::vector<AutomationNotice>{{7, 0.5f}}));
}

TEST(PluginHost, CloseEndsThePluginAndLaterCallsAreHarmless) {
  PluginHost host;
  auto plugin = loadImpulse(host);
  ASSERT_TRUE(plugin);
  plugin->start(44100, 32);
  plugin->close();
  EXPECT_TRUE(plugin->isClosed());
  // Before closing, this would give 7 and parameter 0 would give 0.5; the zeros show that a closed
  // plug-in is no longer asked.
  EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 0);
  EXPECT_FALSE(plugin->renderReplacing(32));
  EXPECT_EQ(plugin->getParameter(0), 0.0f);
}

TEST(PluginHost, TwoInstancesOfOneLibraryAreIndependent) {
  PluginHost host;
  auto a = loadImpulse(host);
  auto b = loadImpulse(host);
  ASSERT_TRUE(a && b);
  // 0.125 and 0.5 are exact in float, so EXPECT_EQ can compare them. That b keeps its 0.5 shows
  // that parameter values belong to the instance and not to the library.
  a->setParameter(0, 0.125f);
  EXPECT_EQ(a->getParameter(0), 0.125f);
  EXPECT_EQ(b->getParameter(0), 0.5f);
  a.reset();  // closes one instance; the library stays loaded for the other
  EXPECT_EQ(b->getParameter(0), 0.5f);
}

}  // namespace
}  // namespace qnl::host
