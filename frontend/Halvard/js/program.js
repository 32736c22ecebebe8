// What the page learns of the program itself: whether its hot-key filter
// runs, whether the desktop shows its tray icon and whether it can minimise
// a window ("GetProgramInfo"), and the firmware images of its update folder
// ("GetFirmwareImages").

// {hotKeys, tray, minimise}. A program that cannot say (or a page outside
// it) has neither hot keys nor a tray: the page then offers no hot keys and
// says how to quit. Minimising is offered unless the program says that
// nothing would take the window off the screen.
export async function programInfo(transport) {
    try {
        const info = JSON.parse(await transport.request('GetProgramInfo'));
        return {hotKeys: info.hotKeys === true, tray: info.tray === true, minimise: info.minimise !== false};
    } catch (e) {
        return {hotKeys: false, tray: false, minimise: true};
    }
}

export class FolderError extends Error {}

// {folder, images: [file names], writable} of the update folder (writable:
// the user can put an image there; a program that does not say is taken to
// allow it); throws RequestError or FolderError.
export async function firmwareImages(transport) {
    let answer;
    try {
        answer = JSON.parse(await transport.request('GetFirmwareImages'));
    } catch (e) {
        if (e instanceof SyntaxError)
            throw new FolderError('the program’s answer is no list of images');
        throw e;
    }
    if (!answer || typeof answer.folder !== 'string' || !Array.isArray(answer.images)
        || !answer.images.every((name) => typeof name === 'string'))
        throw new FolderError('the program’s answer is no list of images');
    return {folder: answer.folder, images: answer.images, writable: answer.writable !== false};
}
