// The screen of a keyboard that has one: a picture of the screen's size
// chosen through the program's picture dialog (copied into the program's
// screen folder), or any picture fitted to that size by the page and stored
// there; shown as the program serves it, and sent to the screen. Sending
// runs the program's image converter on the picture, then the keyboard takes
// the converted picture, some two minutes of packets, without answering.
import {DialogCommand} from '../file_dialogs.js';
import {isScreenFileName} from '../document.js';
import {dialogStatus, h} from '../ui.js';

export const WIDTH = 320;
export const HEIGHT = 172;
// The converter is started and not waited for: the program does not say
// when it is done. The keyboard is sent the picture this long after.
export const CONVERTER_MS = 2000;

// Where the program serves a picture of its screen folder: "screen/<name>"
// beside the page's own folder.
export function pictureUrl(name, pageUrl) {
    return new URL(`../screen/${encodeURIComponent(name)}`, pageUrl).href;
}

// The name "SaveImageTemp" stores a fitted picture under (it adds ".png"):
// the program serves only pictures whose name holds "screen_".
export function fittedName(now = Date.now()) {
    return `screen_fitted${now}`;
}

// Runs the converter on a picture of the screen folder, then, once it has
// had its time, send() (which sends the request and gives its change).
// step(text) tells how far it is. Rejects with the RequestError of a
// converter that does not start.
export async function sendPicture(transport, name, send, {step = () => {}, timers = globalThis} = {}) {
    step('Converting the picture…');
    await transport.request('ImageConvBin', {ImageName: name});
    await new Promise((resolve) => timers.setTimeout(resolve, CONVERTER_MS));
    return send();
}

// The picture file's contents as Base64 PNG of the screen's size: scaled to
// cover the screen, cut to it around its middle.
async function fittedPng(file) {
    const bitmap = await createImageBitmap(file);
    const scale = Math.max(WIDTH / bitmap.width, HEIGHT / bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    const w = bitmap.width * scale;
    const hgt = bitmap.height * scale;
    canvas.getContext('2d').drawImage(bitmap, (WIDTH - w) / 2, (HEIGHT - hgt) / 2, w, hgt);
    bitmap.close();
    return canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '');
}

export default {
    id: 'screen',
    title: 'Screen',
    families: ['property'],
    available: (ctx) => ctx.doc.screenImage() !== null,

    render(ctx) {
        const element = h('div', {class: 'section-body screen-section'});
        let chosen = '';  // the picture's file name in the screen folder
        const sent = ctx.doc.screenImage().replace(/^screen\//, '');

        const preview = h('img', {id: 'screen-picture', class: 'screen-picture', width: String(WIDTH),
            height: String(HEIGHT), alt: 'The picture for the screen'});
        const empty = h('div', {class: 'screen-picture screen-empty', id: 'screen-empty'}, 'No picture chosen');
        const pictureName = h('p', {class: 'hint', id: 'screen-name'});
        const status = h('span', {class: 'change-state', id: 'screen-state', role: 'status', 'aria-live': 'polite'});
        const say = (state, text) => {
            status.dataset.state = state;
            status.textContent = text;
        };
        const sendButton = h('button', {type: 'button', id: 'screen-send', class: 'primary', disabled: true},
            'Send to the screen');
        const show = (name, why) => {
            chosen = name;
            preview.hidden = !name;
            empty.hidden = !!name;
            sendButton.disabled = !name;
            if (name)
                preview.src = pictureUrl(name, location.href);
            pictureName.textContent = name ? `${why}: ${name}` : '';
        };

        // The program's dialog takes PNG pictures of exactly the screen's size.
        const dialog = new DialogCommand(ctx.transport);
        const dialogState = dialogStatus('screen-choose-state', dialog);
        const choose = h('button', {type: 'button', id: 'screen-choose'}, 'Choose a picture…');
        choose.addEventListener('click', () => dialog.start('OpenFileDialog', {}, {
            answered: (name) => {
                if (!isScreenFileName(name)) {
                    dialogState.failed('The program named the picture in a way it cannot be sent.');
                    return;
                }
                show(name, 'Chosen');
                dialogState.done('Picture chosen.');
            },
            failed: (e) => dialogState.failed(e.reason === 'failure'
                ? `That picture cannot be taken: the screen needs a PNG picture of exactly ${WIDTH} × ${HEIGHT} pixels.`
                : e.message),
        }));

        // Any picture, fitted by the page and stored by the program.
        const fitInput = h('input', {type: 'file', id: 'screen-fit-file', accept: 'image/*', hidden: true});
        const fit = h('button', {type: 'button', id: 'screen-fit', onclick: () => fitInput.click()}, 'Fit another picture…');
        fitInput.addEventListener('change', async () => {
            const file = fitInput.files && fitInput.files[0];
            fitInput.value = '';
            if (!file)
                return;
            const name = fittedName();
            dialogState.working('Fitting the picture…');
            try {
                await ctx.transport.request('SaveImageTemp', {ImageName: name, ImageBase64Data: await fittedPng(file)});
            } catch (e) {
                dialogState.failed(e.reason === 'failure' ? 'The program could not store the picture.'
                    : e.message || 'The picture cannot be read.');
                return;
            }
            show(`${name}.png`, `Fitted to ${WIDTH} × ${HEIGHT}`);
            dialogState.done('Picture fitted.');
        });

        sendButton.addEventListener('click', async () => {
            const name = chosen;
            sendButton.disabled = true;
            const view = {
                show: (change) => change.watch((c) => {
                    if (c.state === 'sent')
                        say('sent', 'Sent. The keyboard takes some two minutes to store it and does not answer.');
                    else if (c.state === 'not-sent')
                        say('not-sent', 'Not sent: the program cannot be reached.');
                    else
                        say('pending', 'Sending…');
                }),
                error: (message) => say('refused', message),
            };
            try {
                await sendPicture(ctx.transport, name, () => ctx.apply(view, `Screen picture ${name}`,
                    () => ctx.doc.setScreenImage(name), 'screen'), {step: (text) => say('pending', text)});
            } catch (e) {
                say('refused', e.reason === 'failure'
                    ? 'Not sent: the program’s image converter did not run (it needs php and the converter script '
                        + 'img_conv_core.php in the program’s folder).'
                    : `Not sent: ${e.message}`);
            } finally {
                sendButton.disabled = !chosen;
            }
        });

        element.append(
            h('div', {class: 'screen-preview'}, preview, empty, pictureName),
            h('div', {class: 'screen-tools'},
                h('p', {class: 'hint'}, `The screen shows pictures of ${WIDTH} × ${HEIGHT} pixels. “Choose” takes a PNG `
                    + 'of exactly that size; “Fit” scales and crops any picture to it.'),
                h('div', {class: 'actions'}, choose, fit, fitInput, dialogState.element),
                h('div', {class: 'actions'}, sendButton, status)));
        show(sent, 'Last sent');
        return {element};
    },
};
