import QtQuick
import Vellora

// The desktop keys of one screen: Refresh (F5) and Find (Ctrl+F). They are live only on the screen on top,
// and there only while shown and taking input: the screens under it, which the navigator and the tabs keep
// alive — and which stay visible while a screen slides over them or a tab fades out — would otherwise claim
// the same keys, and none of them would fire.
Item {
    id: keys
    // Whether the screen offers each key at all.
    property bool canRefresh: true
    property bool canSearch: false
    signal refresh()
    signal search()

    readonly property bool live: keys.visible && keys.enabled && Navigation.holds(Navigation.top, keys)

    Shortcut {
        sequence: StandardKey.Refresh
        enabled: keys.live && keys.canRefresh
        onActivated: {
            // F5 also tries again a translation table that failed to load.
            const site = Registry.get("SiteController");
            if (site) site.retryIfFailed();
            keys.refresh();
        }
    }
    Shortcut {
        sequence: StandardKey.Find
        enabled: keys.live && keys.canSearch
        onActivated: keys.search()
    }
}
