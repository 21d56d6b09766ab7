#pragma once
// Menu commands travel along a chain: the focused control, its parents up to its window,
// then the application object. The first handler that returns true has taken the item.
// Any QObject in that chain that also derives from MenuHandler takes part.

#include <QString>

class MenuHandler {
public:
    virtual ~MenuHandler() = default;

    // Runs the handler "_<item>_Action" when this object has one; true when handled.
    virtual bool menuAction(const QString &item) = 0;
    // Whether this object has a handler for the item (items without an enabler of their
    // own are enabled exactly when someone in the chain can take them).
    virtual bool handlesMenuItem(const QString &item) const = 0;
    // Sets the enabled state (and text) of individual items: "Event_EnableMenuItems".
    virtual void enableMenuItems() {}
};
