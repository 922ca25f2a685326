#pragma once

namespace vantarel::gtk {

// The web engine set up for a resident program that shows only its own
// pages: no page cache, small memory caches. Once, before the first view.
void configureEngineOnce();

// A hidden program gives back, after a rest, what a hidden page does not
// need: the script heap's garbage and the freed memory of our own heap.
// Showing any window again cancels a rest not yet over.
void windowHidden();
void windowShown();

}  // namespace vantarel::gtk
