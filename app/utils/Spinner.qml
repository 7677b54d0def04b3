import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// The app's busy indicator. It turns only while it is running and actually on screen: a spinner left
// running in a hidden screen (the splash under the shell, a closed drawer) would keep the window drawing
// frames, and the style's fade-out, started on a spinner that is hidden in the same moment, never ends and
// does the same. So this one has no fade: it shows and hides at once.
BusyIndicator {
    id: spinner
    contentItem: BusyIndicatorImpl {
        implicitWidth: spinner.Material.touchTarget
        implicitHeight: spinner.Material.touchTarget
        color: spinner.Material.accentColor
        running: spinner.running && spinner.visible
        visible: spinner.running
    }
}
