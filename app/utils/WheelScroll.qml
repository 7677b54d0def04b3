import QtQuick
import Vellora

// The mouse wheel at a desktop pace for one list: a notch scrolls a fixed distance, anywhere over the area
// this item covers (the list's margins included). Presses and drags pass through to what is under it.
Item {
    id: area
    property Flickable view
    WheelHandler {
        objectName: "wheelScroll"
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            const view = area.view;
            if (!view || !view.visible)
                return;
            const delta = event.pixelDelta.y !== 0 ? event.pixelDelta.y : LayoutRules.wheelDistance(event.angleDelta.y);
            // The position from the top of the content (margins included), moved and kept within it.
            const top = view.originY - view.topMargin;
            const total = view.contentHeight + view.topMargin + view.bottomMargin;
            view.contentY = top + LayoutRules.clampScroll(view.contentY - top - delta, total, view.height);
            view.returnToBounds();
        }
    }
}
