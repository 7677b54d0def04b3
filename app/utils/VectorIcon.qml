import QtQuick

// The few line icons of the shared controls, drawn as vectors in any colour: "back", "forward", "menu",
// "search", "expand", "filter", "alert". "back" and "forward" follow the layout direction.
Canvas {
    id: icon
    property string name: "back"
    property color color: "black"
    property real lineWidth: Math.max(1.5, width / 12)
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitWidth: 24
    implicitHeight: 24
    onColorChanged: requestPaint()
    onNameChanged: requestPaint()
    onMirroredChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const w = width, h = height;
        ctx.strokeStyle = color;
        ctx.fillStyle = color;
        ctx.lineWidth = lineWidth;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.beginPath();
        let pointsLeft = name === "back";
        if (mirrored && (name === "back" || name === "forward"))
            pointsLeft = !pointsLeft;
        switch (name) {
        case "back":
        case "forward":
            if (pointsLeft) {
                ctx.moveTo(w * 0.8, h / 2); ctx.lineTo(w * 0.2, h / 2);
                ctx.moveTo(w * 0.45, h * 0.25); ctx.lineTo(w * 0.2, h / 2); ctx.lineTo(w * 0.45, h * 0.75);
            } else {
                ctx.moveTo(w * 0.2, h / 2); ctx.lineTo(w * 0.8, h / 2);
                ctx.moveTo(w * 0.55, h * 0.25); ctx.lineTo(w * 0.8, h / 2); ctx.lineTo(w * 0.55, h * 0.75);
            }
            break;
        case "menu":
            for (const y of [0.28, 0.5, 0.72]) { ctx.moveTo(w * 0.18, h * y); ctx.lineTo(w * 0.82, h * y); }
            break;
        case "search":
            ctx.arc(w * 0.42, h * 0.42, w * 0.24, 0, Math.PI * 2);
            ctx.moveTo(w * 0.6, h * 0.6); ctx.lineTo(w * 0.84, h * 0.84);
            break;
        case "filter":
            ctx.moveTo(w * 0.16, h * 0.2); ctx.lineTo(w * 0.84, h * 0.2); ctx.lineTo(w * 0.58, h * 0.52);
            ctx.lineTo(w * 0.58, h * 0.78); ctx.lineTo(w * 0.42, h * 0.88); ctx.lineTo(w * 0.42, h * 0.52);
            ctx.closePath();
            break;
        case "alert":
            ctx.arc(w / 2, h / 2, w * 0.4, 0, Math.PI * 2);
            ctx.moveTo(w / 2, h * 0.3); ctx.lineTo(w / 2, h * 0.56);
            ctx.moveTo(w / 2, h * 0.7); ctx.lineTo(w / 2, h * 0.71);
            break;
        case "expand":
            ctx.moveTo(w * 0.25, h * 0.38); ctx.lineTo(w * 0.5, h * 0.63); ctx.lineTo(w * 0.75, h * 0.38);
            break;
        }
        ctx.stroke();
    }
}
