// What the page learns of the program itself: whether its hot-key filter
// runs and whether the desktop shows its tray icon ("GetProgramInfo"), and
// the firmware images of its update folder ("GetFirmwareImages").

// {hotKeys, tray}. A program that cannot say (or a page outside it) has
// neither: the page then offers no hot keys and says how to quit.
export async function programInfo(transport) {
    try {
        const info = JSON.parse(await transport.request('GetProgramInfo'));
        return {hotKeys: info.hotKeys === true, tray: info.tray === true};
    } catch (e) {
        return {hotKeys: false, tray: false};
    }
}

export class FolderError extends Error {}

// {folder, images: [file names]} of the update folder; throws RequestError
// or FolderError.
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
    return {folder: answer.folder, images: answer.images};
}
