#pragma once
// Stand-in applications in a private data folder, and a private session bus,
// for the whole test program: GIO keeps what it first read of the
// application folders, so they are set before any test runs.
#include <gio/gio.h>

#include <filesystem>

#include "backend_test_support.h"

namespace backend_test {

// Holds bin/ (the stand-ins' programs), logs/ (what each wrote when started:
// <program>.args, <program>.env) and files/ (holding "-n.txt").
//
// Entries: vantarel-test-viewer ("Test Viewer", program viewer, %f, default for
// folders), vantarel-test-handler ("Test Handler", handler, %u, default for
// vantarel-test: addresses), org.example.WebBrowsa ("Browsa", browsa-bin, %u),
// org.example.Quill ("Quill Writer", quillpad, %f), vantarel-test-hidden
// (NoDisplay), vantarel-test-missing (its program is not installed).
const std::filesystem::path& sandboxRoot();

// Null when there is no dbus-daemon to run one.
GTestDBus* sandboxBus();

}  // namespace backend_test
