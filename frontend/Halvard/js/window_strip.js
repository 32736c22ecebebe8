// The title strip of a frameless window of the program: dragging it moves
// the window ("MoveWindow"), its buttons minimise the window
// ("MinisizeWindow") and close it (the main window to the tray with
// "CloseX", a pop-up with "CloseView").
import {answers, h} from './ui.js';

// Follows one drag by the pointer's screen position: each move asks the
// program to move the window by what the pointer moved since the last one.
export function windowDrag(transport) {
    let last = null;
    return {
        start(x, y) {
            last = {x, y};
        },
        move(x, y) {
            if (!last)
                return;
            const dx = Math.round(x - last.x);
            const dy = Math.round(y - last.y);
            if (!dx && !dy)
                return;
            // What was asked for is kept: the next move starts from there.
            last = {x: last.x + dx, y: last.y + dy};
            transport.moveWindow(dx, dy);
        },
        end() {
            last = null;
        },
        get dragging() {
            return last !== null;
        },
    };
}

// What the close button of the main window says it does: with a tray it
// closes to it; without one it hides the window, and the page says how the
// program comes back and how it ends, also for a user who started it from the
// desktop's menu and has no terminal. Its process is named after the file it
// was started by: "ravelin" through the installed link and the menu,
// "Ravelin" in the application folder.
export function closeWords(tray) {
    return tray ? {title: 'Close to the tray (Ravelin keeps running there)', ask: null}
        : {title: 'Hide the window (this desktop shows no tray icon)',
            ask: 'This desktop shows no tray icon: closing only hides Ravelin, and it keeps running. '
                + 'Start Ravelin again to bring the window back. To quit it, end Ravelin in the system monitor, '
                + 'run pkill -ix ravelin, or press Ctrl+C in the terminal it was started from.'};
}

// Makes strip the window's title strip: a drag on it (not on its controls)
// moves the window, and buttons for minimising and closing are added to it.
// close: () => the close request; ask: a sentence to confirm before it, or
// null. Returns {element of the buttons, setClose(title, ask),
// setMinimise(offered)}: a desktop that cannot minimise gets no minimise
// button.
export function titleStrip(strip, transport, {close, closeTitle, ask = null, confirmInto = strip}) {
    const drag = windowDrag(transport);
    strip.classList.add('window-strip');
    strip.addEventListener('mousedown', (e) => {
        if (e.button !== 0 || e.target.closest('button, a, input, select, label, .window-confirm'))
            return;
        e.preventDefault();
        drag.start(e.screenX, e.screenY);
        const move = (m) => drag.move(m.screenX, m.screenY);
        const up = () => {
            drag.end();
            document.removeEventListener('mousemove', move);
            document.removeEventListener('mouseup', up);
        };
        document.addEventListener('mousemove', move);
        document.addEventListener('mouseup', up);
    });

    let question = ask;
    const minimise = h('button', {type: 'button', class: 'quiet window-button', id: 'window-minimise',
        title: 'Minimise', 'aria-label': 'Minimise the window',
        onclick: () => transport.minimiseWindow()}, '–');
    const closeButton = h('button', {type: 'button', class: 'quiet window-button window-close', id: 'window-close',
        title: closeTitle, 'aria-label': closeTitle, onclick: () => {
            if (!question) {
                close();
                return;
            }
            if (document.getElementById('window-close-confirm'))
                return;
            const [hide, cancel] = answers(() => confirm.remove(), {label: 'Hide the window', id: 'window-close-hide',
                className: 'primary', onGo: close}, {id: 'window-close-cancel', onCancel: () => closeButton.focus()});
            const confirm = h('div', {class: 'window-confirm', id: 'window-close-confirm', role: 'alertdialog',
                'aria-labelledby': 'window-close-question'},
            h('p', {id: 'window-close-question'}, question), h('div', {class: 'actions'}, hide, cancel));
            confirmInto.append(confirm);
            hide.focus();
        }}, '✕');
    const buttons = h('span', {class: 'window-buttons'}, minimise, closeButton);
    strip.append(buttons);
    return {
        element: buttons,
        setClose(title, nextAsk) {
            closeButton.title = title;
            closeButton.setAttribute('aria-label', title);
            question = nextAsk;
        },
        setMinimise(offered) {
            minimise.hidden = !offered;
        },
    };
}
