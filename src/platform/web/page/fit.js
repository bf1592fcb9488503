// The picture's fit: the game's picture at the largest size the window (the
// screen, in full screen) allows, the page's controls in a strip beside it or
// below it, whichever leaves it larger, and the text where there is room for
// it, else behind the "?" button. Nothing of the page ever lies on the picture
// (but the text, while the player has asked for it).
//
// layout() is the arithmetic alone, in CSS pixels and the screen's pixels per
// CSS pixel; kelmFit.start() applies it to the page and again at every change
// of size, orientation, full screen and zoom. Under Node (the page's unit
// tests) the file exports the arithmetic.
(function (root) {
  'use strict';

  var FIELD_W = 320, FIELD_H = 240;   // the game's picture, in its own pixels
  var STRIP = 64;                     // the controls' strip
  var GAP = 8;                        // between the picture and the controls
  var BESIDE = 240;                   // the narrowest the text stands beside the picture
  var TEXT_MAX = 420;                 // the widest it stands there

  // Whether a length of this many of the screen's pixels is one the browser's
  // layout holds exactly in CSS pixels (it counts in 64ths of one): a picture
  // placed and sized so is drawn on the screen's own pixel grid, not
  // resampled across it (measured: at a fractional place, pixels 6 and 4 wide
  // at a scale of 5).
  function exactly(device, ratio) {
    var units = device / ratio * 64;
    return Math.abs(units - Math.round(units)) < 1e-6;
  }

  // The CSS length of the nearest such whole number of the screen's pixels
  // at or below the one given.
  function exact(device, ratio) {
    for (var d = Math.floor(device); d > device - 64 && d >= 0; d--)
      if (exactly(d, ratio))
        return d / ratio;
    return Math.floor(device) / ratio;
  }

  // The picture's width in the screen's own pixels, for a space of w x h CSS
  // pixels: a whole number of them for each of the game's pixels when one comes
  // within an eighth of the largest fit (every pixel alike), else the largest
  // fit itself, each pixel then floor or ceil of it (nearest-neighbour, as even
  // as the screen allows). Either a width the layout holds exactly.
  function widthFor(w, h, ratio) {
    var fit = Math.min(w * ratio / FIELD_W, h * ratio / FIELD_H);
    for (var whole = Math.floor(fit); whole >= 1 && whole >= fit * 7 / 8; whole--)
      if (exactly(FIELD_W * whole, ratio) && exactly(FIELD_H * whole, ratio))
        return FIELD_W * whole;
    for (var d = Math.floor(FIELD_W * fit / 4) * 4; d > 4; d -= 4)
      if (exactly(d, ratio) && exactly(d * 3 / 4, ratio))
        return d;
    return Math.max(4, Math.floor(FIELD_W * fit / 4) * 4);
  }

  // Where everything goes in a window of width x height CSS pixels at ratio
  // screen pixels each. textHeight(width) is the text's height at a width.
  // Boxes are {left, top, width, height} in CSS pixels; text.where is
  // 'beside', 'below' or 'over' (behind "?").
  function layout(width, height, ratio, textHeight) {
    var besideW = widthFor(width - STRIP, height, ratio), belowW = widthFor(width, height - STRIP, ratio);
    var padBeside = besideW >= belowW;
    var deviceW = Math.max(besideW, belowW), deviceH = deviceW * 3 / 4;
    var w = deviceW / ratio, h = deviceH / ratio;
    var blockW = w + (padBeside ? STRIP : 0), blockH = h + (padBeside ? 0 : STRIP);

    var freeRight = width - blockW, freeBelow = height - blockH;
    var where, belowHeight = 0;
    if (freeRight >= BESIDE) {
      where = 'beside';
    } else {
      belowHeight = textHeight(width);
      where = freeBelow >= belowHeight ? 'below' : 'over';
    }
    var textW = where === 'beside' ? Math.min(freeRight, TEXT_MAX) : 0;
    var left = exact(Math.max(0, (width - blockW - textW) / 2) * ratio, ratio);
    var top = exact(Math.max(0, where === 'below' ? (height - blockH - belowHeight) / 2 : (height - blockH) / 2) * ratio,
                    ratio);
    var text;
    if (where === 'beside')
      text = { where: where, left: left + blockW, top: top, width: textW, height: h };
    else if (where === 'below')
      text = { where: where, left: 0, top: top + blockH, width: width, height: belowHeight };
    else
      text = { where: where, left: GAP, top: GAP, width: Math.min(width - 2 * GAP, 480), height: height - 2 * GAP };
    return {
      scale: deviceW / FIELD_W, deviceW: deviceW, deviceH: deviceH,
      picture: { left: left, top: top, width: w, height: h },
      pad: padBeside
        ? { where: 'beside', left: left + w + GAP, top: top, width: STRIP - 2 * GAP, height: h }
        : { where: 'below', left: left, top: top + h + GAP, width: w, height: STRIP - 2 * GAP },
      text: text
    };
  }

  function place(element, box, withHeight) {
    element.style.left = box.left + 'px';
    element.style.top = box.top + 'px';
    element.style.width = box.width + 'px';
    if (withHeight)
      element.style.height = box.height + 'px';
  }

  // Applies the layout to the page, now and at every change; helpOpen() says
  // whether the player has asked for the text, placed(where) hears where the
  // text went. Gives back fit(), to call when the player asks.
  function start(helpOpen, placed) {
    var canvas = document.getElementById('screen');
    var pad = document.getElementById('pad');
    var side = document.getElementById('side');
    var status = document.getElementById('status');
    var helpButton = document.getElementById('helpButton');

    function textHeight(width) {
      side.classList.remove('hidden', 'over');
      side.style.height = 'auto';
      side.style.maxHeight = '';
      side.style.width = width + 'px';
      return side.offsetHeight;
    }

    function fit() {
      var width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
      var ratio = window.devicePixelRatio || 1;
      var at = layout(width, height, ratio, textHeight);
      place(canvas, at.picture, true);
      pad.style.flexDirection = at.pad.where === 'beside' ? 'column' : 'row';
      place(pad, at.pad, true);

      side.classList.remove('hidden', 'over');
      side.style.maxHeight = '';
      side.style.height = 'auto';
      place(side, at.text, at.text.where === 'beside');
      if (at.text.where === 'over') {
        side.classList.add('over');
        side.style.maxHeight = at.text.height + 'px';
        if (!helpOpen())
          side.classList.add('hidden');
      }
      helpButton.hidden = at.text.where !== 'over';
      helpButton.setAttribute('aria-expanded', String(at.text.where === 'over' && helpOpen()));
      // News along the bottom of the picture, clear of the question and the answers.
      status.style.left = at.picture.left + 'px';
      status.style.width = at.picture.width + 'px';
      status.style.bottom = Math.max(0, height - at.picture.top - at.picture.height) + 'px';
      placed(at.text.where);
      window.kelmLayout = { ratio: ratio, width: width, height: height, scale: at.scale, deviceW: at.deviceW,
                            deviceH: at.deviceH, text: at.text.where, pad: at.pad.where };
    }

    window.addEventListener('resize', fit);
    if (window.screen && screen.orientation)
      screen.orientation.addEventListener('change', fit);
    document.addEventListener('fullscreenchange', fit);
    // A zoom or a move to another screen changes the screen's pixels per CSS pixel.
    (function watchRatio() {
      if (!window.matchMedia)
        return;
      matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)').addEventListener('change', function () {
        fit();
        watchRatio();
      }, { once: true });
    })();
    // Fonts and the text's height settle after the first layout.
    window.addEventListener('load', fit);
    fit();
    return fit;
  }

  var api = { FIELD_W: FIELD_W, FIELD_H: FIELD_H, STRIP: STRIP, GAP: GAP, BESIDE: BESIDE,
              exactly: exactly, exact: exact, widthFor: widthFor, layout: layout, start: start };
  if (typeof module === 'object' && module.exports)
    module.exports = api;
  else
    root.kelmFit = api;
})(typeof window !== 'undefined' ? window : this);
