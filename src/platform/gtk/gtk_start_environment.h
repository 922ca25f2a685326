#pragma once

// What the toolkit and the web engine are told through the environment,
// before either starts.
namespace vantarel::gtk {

// Carries a Wayland launcher's focus token over to the name GTK 3 reads,
// takes WebKit's shared-memory renderer where there is no GPU render node,
// and keeps WebKit's system memory monitor from waking an idle program.
// Values the user set are left alone.
void prepareToolkitEnvironment();

}  // namespace vantarel::gtk
