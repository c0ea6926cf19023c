#pragma once

/// Registers every scene and interface file of the app under the names the libraries
/// ask for (AppCore/SceneNames.hpp): what the phone did when it loaded the storyboards.
/// The program calls it at start, tests that launch the whole app in their fixture.
/// Registering again replaces the factories.
void registerAppScenes();
