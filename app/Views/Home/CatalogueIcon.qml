import QtQuick

// The catalogue's line icons, drawn in any colour: "star", "star_half", "star_border", "lock", "play", "pause", "stop",
// "document", "quiz", "cart", "school", "plus", "close", "search", "more", "send", "download", "location",
// "payment", "hd", "speed".
Canvas {
    id: icon
    property string name: "star"
    property color color: "black"
    implicitWidth: 24
    implicitHeight: 24
    antialiasing: true
    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function starPath(ctx, s) {
        ctx.beginPath();
        for (let i = 0; i < 10; ++i) {
            const r = (i % 2 === 0) ? s * 0.48 : s * 0.2;
            const a = Math.PI / 5 * i - Math.PI / 2;
            const x = s / 2 + r * Math.cos(a);
            const y = s * 0.54 + r * Math.sin(a);
            if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
        }
        ctx.closePath();
    }

    onPaint: {
        const ctx = getContext("2d");
        const s = Math.min(width, height);
        ctx.reset();
        ctx.strokeStyle = color;
        ctx.fillStyle = color;
        ctx.lineWidth = Math.max(1, s / 12);
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (name) {
        case "star":
            starPath(ctx, s); ctx.fill(); break;
        case "star_border":
            starPath(ctx, s); ctx.stroke(); break;
        case "star_half":
            ctx.save(); ctx.beginPath(); ctx.rect(0, 0, s / 2, s); ctx.clip();
            starPath(ctx, s); ctx.fill(); ctx.restore();
            starPath(ctx, s); ctx.stroke(); break;
        case "star_half_rtl":
            ctx.save(); ctx.beginPath(); ctx.rect(s / 2, 0, s / 2, s); ctx.clip();
            starPath(ctx, s); ctx.fill(); ctx.restore();
            starPath(ctx, s); ctx.stroke(); break;
        case "lock":
            ctx.strokeRect(s * 0.2, s * 0.45, s * 0.6, s * 0.45);
            ctx.beginPath(); ctx.arc(s / 2, s * 0.45, s * 0.2, Math.PI, 0); ctx.stroke(); break;
        case "play":
            ctx.beginPath(); ctx.arc(s / 2, s / 2, s * 0.42, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.42, s * 0.32); ctx.lineTo(s * 0.68, s * 0.5); ctx.lineTo(s * 0.42, s * 0.68);
            ctx.closePath(); ctx.fill(); break;
        case "pause":
            ctx.beginPath(); ctx.arc(s / 2, s / 2, s * 0.42, 0, 2 * Math.PI); ctx.stroke();
            ctx.fillRect(s * 0.37, s * 0.32, s * 0.09, s * 0.36); ctx.fillRect(s * 0.54, s * 0.32, s * 0.09, s * 0.36); break;
        case "stop":
            ctx.beginPath(); ctx.arc(s / 2, s / 2, s * 0.42, 0, 2 * Math.PI); ctx.stroke();
            ctx.fillRect(s * 0.35, s * 0.35, s * 0.3, s * 0.3); break;
        case "document":
            ctx.beginPath(); ctx.moveTo(s * 0.25, s * 0.1); ctx.lineTo(s * 0.6, s * 0.1); ctx.lineTo(s * 0.78, s * 0.3);
            ctx.lineTo(s * 0.78, s * 0.9); ctx.lineTo(s * 0.25, s * 0.9); ctx.closePath(); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.35, s * 0.5); ctx.lineTo(s * 0.68, s * 0.5);
            ctx.moveTo(s * 0.35, s * 0.68); ctx.lineTo(s * 0.68, s * 0.68); ctx.stroke(); break;
        case "quiz":
            ctx.beginPath(); ctx.arc(s / 2, s / 2, s * 0.42, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.arc(s / 2, s * 0.4, s * 0.13, Math.PI, Math.PI * 2.4); ctx.lineTo(s / 2, s * 0.6); ctx.stroke();
            ctx.beginPath(); ctx.arc(s / 2, s * 0.74, s * 0.04, 0, 2 * Math.PI); ctx.fill(); break;
        case "cart":
            ctx.beginPath(); ctx.moveTo(s * 0.08, s * 0.15); ctx.lineTo(s * 0.22, s * 0.15); ctx.lineTo(s * 0.32, s * 0.65);
            ctx.lineTo(s * 0.8, s * 0.65); ctx.lineTo(s * 0.9, s * 0.3); ctx.lineTo(s * 0.26, s * 0.3); ctx.stroke();
            ctx.beginPath(); ctx.arc(s * 0.38, s * 0.82, s * 0.07, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.arc(s * 0.74, s * 0.82, s * 0.07, 0, 2 * Math.PI); ctx.fill(); break;
        case "school":
            ctx.beginPath(); ctx.moveTo(s * 0.05, s * 0.4); ctx.lineTo(s * 0.5, s * 0.18); ctx.lineTo(s * 0.95, s * 0.4);
            ctx.lineTo(s * 0.5, s * 0.62); ctx.closePath(); ctx.fill();
            ctx.beginPath(); ctx.moveTo(s * 0.25, s * 0.52); ctx.lineTo(s * 0.25, s * 0.75); ctx.quadraticCurveTo(s * 0.5, s * 0.9, s * 0.75, s * 0.75);
            ctx.lineTo(s * 0.75, s * 0.52); ctx.stroke(); break;
        case "plus":
            ctx.beginPath(); ctx.moveTo(s / 2, s * 0.18); ctx.lineTo(s / 2, s * 0.82);
            ctx.moveTo(s * 0.18, s / 2); ctx.lineTo(s * 0.82, s / 2); ctx.stroke(); break;
        case "close":
            ctx.beginPath(); ctx.moveTo(s * 0.25, s * 0.25); ctx.lineTo(s * 0.75, s * 0.75);
            ctx.moveTo(s * 0.75, s * 0.25); ctx.lineTo(s * 0.25, s * 0.75); ctx.stroke(); break;
        case "search":
            ctx.beginPath(); ctx.arc(s * 0.42, s * 0.42, s * 0.26, 0, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.62, s * 0.62); ctx.lineTo(s * 0.88, s * 0.88); ctx.stroke(); break;
        case "send":
            ctx.beginPath(); ctx.moveTo(s * 0.12, s * 0.2); ctx.lineTo(s * 0.9, s * 0.5); ctx.lineTo(s * 0.12, s * 0.8);
            ctx.lineTo(s * 0.24, s * 0.5); ctx.closePath(); ctx.fill(); break;
        case "download":
            ctx.beginPath(); ctx.moveTo(s / 2, s * 0.15); ctx.lineTo(s / 2, s * 0.65);
            ctx.moveTo(s * 0.3, s * 0.45); ctx.lineTo(s / 2, s * 0.65); ctx.lineTo(s * 0.7, s * 0.45);
            ctx.moveTo(s * 0.2, s * 0.85); ctx.lineTo(s * 0.8, s * 0.85); ctx.stroke(); break;
        case "location":
            ctx.beginPath(); ctx.arc(s / 2, s * 0.38, s * 0.26, Math.PI * 0.85, Math.PI * 2.15); ctx.lineTo(s / 2, s * 0.92);
            ctx.closePath(); ctx.stroke();
            ctx.beginPath(); ctx.arc(s / 2, s * 0.38, s * 0.09, 0, 2 * Math.PI); ctx.fill(); break;
        case "payment":
            ctx.beginPath(); ctx.rect(s * 0.08, s * 0.22, s * 0.84, s * 0.56); ctx.stroke();
            ctx.beginPath(); ctx.rect(s * 0.08, s * 0.34, s * 0.84, s * 0.1); ctx.fill();
            ctx.beginPath(); ctx.moveTo(s * 0.18, s * 0.64); ctx.lineTo(s * 0.42, s * 0.64); ctx.stroke(); break;
        case "hd":
            // A screen with "HD" on it.
            ctx.strokeRect(s * 0.08, s * 0.2, s * 0.84, s * 0.6);
            ctx.beginPath(); ctx.moveTo(s * 0.24, s * 0.36); ctx.lineTo(s * 0.24, s * 0.64);
            ctx.moveTo(s * 0.42, s * 0.36); ctx.lineTo(s * 0.42, s * 0.64);
            ctx.moveTo(s * 0.24, s * 0.5); ctx.lineTo(s * 0.42, s * 0.5);
            ctx.moveTo(s * 0.56, s * 0.36); ctx.lineTo(s * 0.56, s * 0.64);
            ctx.moveTo(s * 0.56, s * 0.36); ctx.quadraticCurveTo(s * 0.8, s * 0.36, s * 0.8, s * 0.5);
            ctx.quadraticCurveTo(s * 0.8, s * 0.64, s * 0.56, s * 0.64); ctx.stroke(); break;
        case "speed":
            // A dial with its needle to the right.
            ctx.beginPath(); ctx.arc(s / 2, s * 0.62, s * 0.4, Math.PI, 2 * Math.PI); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s / 2, s * 0.62); ctx.lineTo(s * 0.74, s * 0.36); ctx.stroke();
            ctx.beginPath(); ctx.arc(s / 2, s * 0.62, s * 0.06, 0, 2 * Math.PI); ctx.fill(); break;
        case "more":
            for (let k = 0; k < 3; ++k) {
                ctx.beginPath(); ctx.arc(s / 2, s * (0.22 + 0.28 * k), s * 0.08, 0, 2 * Math.PI); ctx.fill();
            }
            break;
        }
    }
}
