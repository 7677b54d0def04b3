import QtQuick

// The account screens' small line icons, drawn in any colour: "mail", "lock", "unlock", "person", "sun",
// "moon", "gear", "phone", "globe", "video", "warning", "picture", "forward", "back". "forward" and
// "back" follow the layout direction.
Canvas {
    id: glyph
    property string name: "mail"
    property color color: "black"
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitWidth: 16
    implicitHeight: 16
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
        ctx.lineWidth = Math.max(1.2, w / 12);
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.beginPath();
        switch (name) {
        case "mail":
            ctx.rect(w * 0.1, h * 0.22, w * 0.8, h * 0.56);
            ctx.moveTo(w * 0.1, h * 0.24); ctx.lineTo(w * 0.5, h * 0.55); ctx.lineTo(w * 0.9, h * 0.24);
            ctx.stroke();
            break;
        case "lock":
        case "unlock":
            ctx.rect(w * 0.2, h * 0.45, w * 0.6, h * 0.45);
            ctx.stroke();
            ctx.beginPath();
            if (name === "lock") {
                ctx.moveTo(w * 0.32, h * 0.45); ctx.lineTo(w * 0.32, h * 0.3);
                ctx.arc(w * 0.5, h * 0.3, w * 0.18, Math.PI, 0, false);
                ctx.lineTo(w * 0.68, h * 0.45);
            } else {
                ctx.moveTo(w * 0.32, h * 0.45); ctx.lineTo(w * 0.32, h * 0.25);
                ctx.arc(w * 0.5, h * 0.25, w * 0.18, Math.PI, 0, false);
                ctx.lineTo(w * 0.68, h * 0.3);
            }
            ctx.stroke();
            break;
        case "person":
            ctx.arc(w * 0.5, h * 0.32, w * 0.18, 0, Math.PI * 2);
            ctx.moveTo(w * 0.15, h * 0.9);
            ctx.quadraticCurveTo(w * 0.5, h * 0.42, w * 0.85, h * 0.9);
            ctx.stroke();
            break;
        case "sun":
            ctx.arc(w * 0.5, h * 0.5, w * 0.18, 0, Math.PI * 2);
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4;
                ctx.moveTo(w * 0.5 + Math.cos(a) * w * 0.3, h * 0.5 + Math.sin(a) * h * 0.3);
                ctx.lineTo(w * 0.5 + Math.cos(a) * w * 0.42, h * 0.5 + Math.sin(a) * h * 0.42);
            }
            ctx.stroke();
            break;
        case "moon":
            ctx.arc(w * 0.5, h * 0.5, w * 0.36, Math.PI * 0.3, Math.PI * 1.7, false);
            ctx.quadraticCurveTo(w * 0.3, h * 0.5, w * 0.5 + Math.cos(Math.PI * 0.3) * w * 0.36,
                                 h * 0.5 + Math.sin(Math.PI * 0.3) * h * 0.36);
            ctx.fill();
            break;
        case "gear":
            ctx.arc(w * 0.5, h * 0.5, w * 0.14, 0, Math.PI * 2);
            ctx.moveTo(w * 0.5 + w * 0.3, h * 0.5);
            ctx.arc(w * 0.5, h * 0.5, w * 0.3, 0, Math.PI * 2);
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4;
                ctx.moveTo(w * 0.5 + Math.cos(a) * w * 0.3, h * 0.5 + Math.sin(a) * h * 0.3);
                ctx.lineTo(w * 0.5 + Math.cos(a) * w * 0.43, h * 0.5 + Math.sin(a) * h * 0.43);
            }
            ctx.stroke();
            break;
        case "phone":
            ctx.rect(w * 0.3, h * 0.1, w * 0.4, h * 0.8);
            ctx.moveTo(w * 0.44, h * 0.78); ctx.lineTo(w * 0.56, h * 0.78);
            ctx.stroke();
            break;
        case "globe":
            ctx.arc(w * 0.5, h * 0.5, w * 0.4, 0, Math.PI * 2);
            ctx.moveTo(w * 0.1, h * 0.5); ctx.lineTo(w * 0.9, h * 0.5);
            ctx.moveTo(w * 0.5, h * 0.1);
            ctx.quadraticCurveTo(w * 0.2, h * 0.5, w * 0.5, h * 0.9);
            ctx.quadraticCurveTo(w * 0.8, h * 0.5, w * 0.5, h * 0.1);
            ctx.stroke();
            break;
        case "video":
            ctx.rect(w * 0.08, h * 0.25, w * 0.58, h * 0.5);
            ctx.moveTo(w * 0.66, h * 0.45); ctx.lineTo(w * 0.92, h * 0.3); ctx.lineTo(w * 0.92, h * 0.7);
            ctx.lineTo(w * 0.66, h * 0.55);
            ctx.stroke();
            break;
        case "warning":
            ctx.moveTo(w * 0.5, h * 0.1); ctx.lineTo(w * 0.92, h * 0.86); ctx.lineTo(w * 0.08, h * 0.86);
            ctx.closePath();
            ctx.moveTo(w * 0.5, h * 0.38); ctx.lineTo(w * 0.5, h * 0.6);
            ctx.moveTo(w * 0.5, h * 0.72); ctx.lineTo(w * 0.5, h * 0.73);
            ctx.stroke();
            break;
        case "picture":
            ctx.rect(w * 0.1, h * 0.2, w * 0.8, h * 0.6);
            ctx.moveTo(w * 0.16, h * 0.72); ctx.lineTo(w * 0.4, h * 0.46); ctx.lineTo(w * 0.56, h * 0.62);
            ctx.lineTo(w * 0.68, h * 0.52); ctx.lineTo(w * 0.84, h * 0.72);
            ctx.stroke();
            break;
        case "forward":
        case "back": {
            let left = name === "back";
            if (mirrored) left = !left;
            if (left) {
                ctx.moveTo(w * 0.62, h * 0.2); ctx.lineTo(w * 0.32, h * 0.5); ctx.lineTo(w * 0.62, h * 0.8);
            } else {
                ctx.moveTo(w * 0.38, h * 0.2); ctx.lineTo(w * 0.68, h * 0.5); ctx.lineTo(w * 0.38, h * 0.8);
            }
            ctx.stroke();
            break;
        }
        }
    }
}
