// Key recording (--record-keys): a decorator that forwards everything to the
// presenter it wraps and writes every key ReadKey returns as a key script
// (key_script.h) that --keys-file replays. The file is brought up to date after
// every key and flushed, and is a complete script at every moment, so a run that
// is interrupted keeps the keys typed so far. A key read right after a
// key-available check said yes is written as typed ahead (~), so that the
// replay's checks see it at the same place. Disks a key script changes
// (Insert:A:2, Eject:A) are written where they happened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "machine/presenter.h"

namespace qm {

// The first line written to a recording.
inline constexpr const char* kRecordingHeader = "# keys recorded by quillmar; replay with --keys-file\n";

// Null and a message naming the file when it cannot be created.
std::unique_ptr<Presenter> MakeKeyRecorder(std::unique_ptr<Presenter> inner, const std::string& path,
                                           std::string& error);

}  // namespace qm
