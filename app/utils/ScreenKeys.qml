import QtQuick
import Vellora

// The desktop keys of one screen: Refresh (F5) and Find (Ctrl+F). They are live only while the
// screen is shown: the screens under it, which the navigator and the tabs keep alive, would otherwise claim
// the same keys and none of them would fire.
Item {
    id: keys
    // Whether the screen offers each key at all.
    property bool canRefresh: true
    property bool canSearch: false
    signal refresh()
    signal search()

    Shortcut {
        sequence: StandardKey.Refresh
        enabled: keys.visible && keys.canRefresh
        onActivated: {
            // F5 also tries again a translation table that failed to load.
            const site = Registry.get("SiteController");
            if (site) site.retryIfFailed();
            keys.refresh();
        }
    }
    Shortcut {
        sequence: StandardKey.Find
        enabled: keys.visible && keys.canSearch
        onActivated: keys.search()
    }
}
