// The drawing half of the browser backend, put before the program's own
// script: the page's elements by number, and the gauge's figures on a
// canvas's 2D context.
//
// Figures come in whole pixels, a rectangle's right and bottom just outside it.
// The canvas draws in continuous coordinates, where pixel (x, y) covers
// [x, x+1): adding half a pixel puts each given point on a pixel's centre, so
// outlines fall on whole pixels at 100% and 200%.

Module.kibuElements = [null];

// The number C++ holds the element by.
Module.kibuAdd = function (element) {
  Module.kibuElements.push(element);
  return Module.kibuElements.length - 1;
};

Module.kibuRemove = function (number) {
  Module.kibuElements[number] = null;
};

// A colour value (red in bits 0-7) as CSS reads it.
Module.kibuCss = function (value) {
  return 'rgb(' + (value & 255) + ',' + ((value >> 8) & 255) + ',' + ((value >> 16) & 255) + ')';
};

Module.kibuCanvas = (function () {
  const turn = 2 * Math.PI;
  const css = Module.kibuCss;

  function context(number) {
    return Module.kibuElements[number].getContext('2d', { alpha: false });
  }

  // The text settings of a paint, kept on the element.
  function text(number) {
    return Module.kibuElements[number].kibuText;
  }

  // Fills the path under a solid brush, then outlines it with the pen. A
  // figure of one colour (the sectors, the notch) reaches a device pixel
  // further: the canvas cannot lay it down in whole pixels, and its own
  // antialiased edge would let a fringe of what lies under it show through.
  function figure(ctx, pen, width, brush) {
    if (brush >= 0) {
      ctx.fillStyle = css(brush);
      ctx.fill();
    }
    ctx.strokeStyle = css(pen);
    ctx.lineWidth = Math.max(1, width) + (brush === pen ? 1 / ctx.getTransform().a : 0);
    ctx.lineJoin = 'miter';
    ctx.lineCap = 'butt';
    ctx.stroke();
  }

  // The outline runs from the centre of the rectangle's first pixel to the
  // centre of its last.
  function outline(left, top, right, bottom) {
    return {
      x: (left + right) / 2,
      y: (top + bottom) / 2,
      rx: Math.abs(right - left - 1) / 2,
      ry: Math.abs(bottom - top - 1) / 2,
    };
  }

  // The ellipse's own angle of the radial through the centre of pixel (x, y).
  function angle(o, x, y) {
    return Math.atan2((y + 0.5 - o.y) / (o.ry || 1), (x + 0.5 - o.x) / (o.rx || 1));
  }

  return {
    begin(number, scale, font, textColor) {
      const ctx = context(number);
      ctx.setTransform(scale, 0, 0, scale, 0, 0);
      ctx.font = font;
      ctx.textAlign = 'left';
      ctx.textBaseline = 'alphabetic';
      const m = ctx.measureText('Hg');
      const ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : m.actualBoundingBoxAscent;
      const descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : m.actualBoundingBoxDescent;
      Module.kibuElements[number].kibuText = {
        ascent: Math.round(ascent),
        height: Math.round(ascent) + Math.round(descent),
        color: css(textColor),
      };
    },

    fillAll(number, color) {
      const ctx = context(number);
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = css(color);
      ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
      ctx.restore();
    },

    textHeight(number) {
      return text(number).height;
    },

    // Swept counter-clockwise on screen, from the first radial to the second;
    // the same two radials make a whole ellipse.
    pie(number, left, top, right, bottom, x1, y1, x2, y2, pen, width, brush) {
      const ctx = context(number);
      const o = outline(left, top, right, bottom);
      const from = angle(o, x1, y1);
      let span = from - angle(o, x2, y2);
      while (span <= 0) span += turn;
      while (span > turn) span -= turn;
      ctx.beginPath();
      ctx.moveTo(o.x, o.y);
      ctx.ellipse(o.x, o.y, o.rx, o.ry, 0, from, from - span, true);
      ctx.closePath();
      figure(ctx, pen, width, brush);
    },

    ellipse(number, left, top, right, bottom, pen, width, brush) {
      const ctx = context(number);
      const o = outline(left, top, right, bottom);
      ctx.beginPath();
      ctx.ellipse(o.x, o.y, o.rx, o.ry, 0, 0, turn);
      figure(ctx, pen, width, brush);
    },

    fillRect(number, left, top, right, bottom, brush) {
      const ctx = context(number);
      ctx.fillStyle = css(brush);
      ctx.fillRect(left, top, right - left, bottom - top);
    },

    // Flat ends half a pixel back along the line: the first pixel is covered
    // whole, the last one (the end point) not at all.
    line(number, x1, y1, x2, y2, pen, width) {
      const ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
      const length = Math.hypot(bx - ax, by - ay);
      if (!(length > 0)) return;
      const dx = ((bx - ax) / length) * 0.5, dy = ((by - ay) / length) * 0.5;
      const ctx = context(number);
      ctx.beginPath();
      ctx.moveTo(ax - dx, ay - dy);
      ctx.lineTo(bx - dx, by - dy);
      figure(ctx, pen, width, -1);
    },

    textWidth(number, value) {
      return Math.round(context(number).measureText(value).width);
    },

    // Placed by its top-left corner: the baseline lies the font's ascent below.
    text(number, x, y, value, brush) {
      const ctx = context(number);
      const t = text(number);
      if (brush >= 0) {
        ctx.fillStyle = css(brush);
        ctx.fillRect(x, y, Math.round(ctx.measureText(value).width), t.height);
      }
      ctx.fillStyle = t.color;
      ctx.fillText(value, x, y + t.ascent);
    },
  };
})();
