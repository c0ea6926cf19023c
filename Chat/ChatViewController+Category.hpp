#pragma once

class ChatViewController;

/// The chat screen's own observation of the application's return to the foreground.
namespace Category {

// Rebuilds the screen's list (didBecomeActive) each time the application becomes
// active, for as long as the screen lives.
void registerBecomeActive(ChatViewController& screen);

}  // namespace Category
