#pragma once

/// Wires the app's libraries together, the one place that does: every opener of
/// AppCore/Openers.hpp, the scenes the automation channel pushes by name, and the chart
/// pages' handlers. What the phone did when it loaded the storyboards and interface
/// files. The program calls it at start, tests that launch the whole app in their
/// fixture. Calling it again replaces every factory.
void registerAppScenes();
