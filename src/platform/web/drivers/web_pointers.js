// Which of the pointers on the picture drives the game's mouse, and which of
// the page's events let go of what: pure functions, without the browser, so
// that Node's test runner can try every order of fingers (tests/web/).
//
// A mouse, a pen and each finger are pointers (Pointer Events). The game has
// one pointer and one set of buttons, so the pointer most recently pressed on
// the picture and still down decides what is held and where: a finger held in
// the aim frame fires while another walks, and when the newer one lifts, the
// older one, still down, takes over where it is (held, so it fires or walks
// at once). A press on one of the dialog's answers before play is that
// answer's number key instead, held as long as that pointer.
//
// The page hears no release it was not there for: a button let go over
// another tab, a finger whose touch the browser took for a gesture
// (pointercancel), a capture taken elsewhere (lostpointercapture). So these,
// and the page losing the focus or being hidden, let go of everything the
// pointer held.
//
// Each function takes the state and returns { state, mouse, keys }: mouse is
// what the game's mouse now is ({ x, y, buttons }, or null for no change),
// keys the answer keys to press or release ([{ key, down }]). The state is
// never changed in place.
var WebPointers = (function () {
  'use strict';

  function initial() {
    return { down: [], x: 0, y: 0 };
  }

  function newest(down) {
    return down.length ? down[down.length - 1] : null;
  }

  // The game's mouse as the newest pointer down makes it: its place, and its
  // buttons unless it holds an answer's key.
  function mouseOf(state) {
    var top = newest(state.down);
    return top ? { x: top.x, y: top.y, buttons: top.answer ? 0 : top.buttons }
               : { x: state.x, y: state.y, buttons: 0 };
  }

  function result(state, keys) {
    return { state: state, mouse: mouseOf(state), keys: keys || [] };
  }

  function without(down, id) {
    return down.filter(function (p) { return p.id !== id; });
  }

  function find(down, id) {
    for (var i = 0; i < down.length; i++)
      if (down[i].id === id)
        return down[i];
    return null;
  }

  // A pointer pressed at (x, y) with the given buttons; answer is the number
  // key of the answer there (0 for none, or when the game already reads the
  // mouse). A pointer already down (a mouse's second button) keeps its place
  // in the order and its answer.
  function press(state, id, x, y, buttons, answer) {
    var old = find(state.down, id);
    var entry = { id: id, x: x, y: y, buttons: buttons, answer: old ? old.answer : answer || 0 };
    var down = without(state.down, id).concat([entry]);
    var keys = !old && entry.answer ? [{ key: entry.answer, down: true }] : [];
    return result({ down: down, x: x, y: y }, keys);
  }

  // A pointer moved. A pointer not down moves the game's pointer only when
  // none is down and it can hover (a mouse, a pen): a finger cannot.
  function move(state, id, x, y, buttons, canHover) {
    var old = find(state.down, id);
    if (!old) {
      if (state.down.length || !canHover)
        return { state: state, mouse: null, keys: [] };
      return result({ down: state.down, x: x, y: y });
    }
    var down = state.down.map(function (p) {
      return p.id === id ? { id: id, x: x, y: y, buttons: buttons, answer: p.answer } : p;
    });
    var top = newest(down);
    var next = { down: down, x: top.x, y: top.y };
    if (top.id !== id)
      return { state: next, mouse: null, keys: [] };
    return result(next);
  }

  // A pointer's button went up with buttons still held (a mouse's chord), or
  // none: then the pointer is no longer down, and the newest left decides.
  function release(state, id, x, y, buttons) {
    var old = find(state.down, id);
    if (!old)
      return { state: state, mouse: null, keys: [] };
    if (buttons)
      return move(state, id, x, y, buttons, false);
    return lift(state, old, x, y);
  }

  function lift(state, old, x, y) {
    var down = without(state.down, old.id);
    var keys = old.answer ? [{ key: old.answer, down: false }] : [];
    var top = newest(down);
    var wasNewest = newest(state.down).id === old.id;
    var next = top ? { down: down, x: wasNewest ? top.x : state.x, y: wasNewest ? top.y : state.y }
                   : { down: down, x: x === undefined ? old.x : x, y: y === undefined ? old.y : y };
    if (!wasNewest)
      return { state: next, mouse: null, keys: keys };
    return result(next, keys);
  }

  // The browser took the pointer away (pointercancel, lostpointercapture): it
  // is let go where it last was.
  function cancel(state, id) {
    var old = find(state.down, id);
    return old ? lift(state, old) : { state: state, mouse: null, keys: [] };
  }

  // The page lost the focus or was hidden: every pointer is let go.
  function loseAll(state) {
    var keys = state.down.filter(function (p) { return p.answer; })
                         .map(function (p) { return { key: p.answer, down: false }; });
    var next = { down: [], x: state.x, y: state.y };
    if (!state.down.length)
      return { state: next, mouse: null, keys: [] };
    return result(next, keys);
  }

  // Where on the screen's pixels a point of the page's falls, for a canvas of
  // width x height pixels shown in the box given (getBoundingClientRect).
  function place(clientX, clientY, box, width, height) {
    return [Math.floor((clientX - box.left) * width / box.width),
            Math.floor((clientY - box.top) * height / box.height)];
  }

  return { initial: initial, press: press, move: move, release: release, cancel: cancel,
           loseAll: loseAll, place: place, mouseOf: mouseOf };
})();

if (typeof module === 'object' && module.exports)
  module.exports = WebPointers;
