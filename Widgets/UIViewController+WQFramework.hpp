#pragma once

namespace ui {
class ViewController;
}  // namespace ui

/// Gives every on-screen controller the application hooks: from its will-appear step
/// to its will-disappear step a controller is registered with the default notification
/// centre for the will-enter-foreground and did-enter-background notifications, which
/// call a BaseController's appWillEnterForegroundNotification and
/// appDidEnterBackgroundNotification (other controllers hear them and do nothing).
///
/// The steps run after the platform's own will-appear / will-disappear work, so a
/// controller whose viewWillAppear does not call its base class's is never registered.
/// Each will-appear registers again without removing earlier registrations (two
/// will-appears deliver each notification twice); one will-disappear removes them all.
/// The page hooks UIInitWithFrame and subReloadData are BaseController's virtuals.
namespace WQFramework {

// Adds the two steps to every view controller; the app's start-up calls it before the
// first screen is made. Further calls do nothing.
void load();
// The steps themselves, as load() registers them.
void xxx_viewWillAppear(ui::ViewController& controller, bool animated);
void xxx_viewWillDisappear(ui::ViewController& controller, bool animated);

// Lets load() add the steps again after a test removed every appearance step.
void resetLoadForTesting();

}  // namespace WQFramework
