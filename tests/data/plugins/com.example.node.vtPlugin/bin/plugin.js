// A plugin for the application's tests that behaves as plugins made with the common Node.js SDK do. It connects to
// the port it was given and registers with the identifier and event it was given; it makes an action only from a
// "willAppear" whose controller is "Keypad" (a key action) or "Encoder" (a dial action, which at once sends
// "setFeedback"), and handles only the key events of its key actions and the dial events of its dial actions. It
// reports what it saw (arguments, working directory, PATH, its manifest's fixture mode), the actions it made and the
// dial events it handled as "logMessage"s.
// A key press is answered with "setTitle", "setImage", "setSettings" (its settings with a press count),
// "sendToPropertyInspector" without "action" (as the SDK sends it), then it awaits "getGlobalSettings" and stores
// the count there with "setGlobalSettings" (in the "title-only" mode with the title alone; in the "image-only" mode
// with "setImage" alone, of the pictures its manifest lists under "FixturePictures" in turn; in the "stamp" mode with
// a short "logMessage" alone, whatever action it is for). "systemDidWakeUp" is answered with a "logMessage": in the
// "stamp" mode one that lists when each keyDown came, on the monotonic clock in nanoseconds. In the
// "crash-after-register" mode it kills itself on the first "applicationDidLaunch", which the host sends on accepting
// the registration when the manifest monitors a running application.
// The WebSocket client is written out here so the fixture needs no package.
'use strict';
const net = require('net');
const crypto = require('crypto');
const fs = require('fs');

function argument(name) {
    const index = process.argv.indexOf(name);
    return index >= 0 ? process.argv[index + 1] : '';
}

// Like plugins made with the common SDK: no manifest in the working directory, no plugin.
let manifest;
try {
    manifest = JSON.parse(fs.readFileSync('manifest.json', 'utf8'));
} catch (error) {
    process.exit(2);
}
const mode = manifest.FixtureMode || '';
if (mode === 'exit-before-register')
    process.exit(3);

// A 16 by 16 red PNG.
const redSquare = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAF0lEQVR4nGP4z8BAEiJN9aiGUQ1DSgMAkPn/Afnh+ngAAAAASUVORK5CYII=';

const port = Number(argument('-port'));
const socket = net.connect(port, '127.0.0.1');
// As the WebSocket library of the SDK does: each message goes out when it is written.
socket.setNoDelay(true);
let buffer = Buffer.alloc(0);
let open = false;

function send(message) {
    const data = Buffer.from(JSON.stringify(message));
    let header;
    if (data.length < 126) {
        header = Buffer.from([0x81, 0x80 | data.length]);
    } else if (data.length < 65536) {
        header = Buffer.alloc(4);
        header[0] = 0x81;
        header[1] = 0x80 | 126;
        header.writeUInt16BE(data.length, 2);
    } else {
        header = Buffer.alloc(10);
        header[0] = 0x81;
        header[1] = 0x80 | 127;
        header.writeBigUInt64BE(BigInt(data.length), 2);
    }
    const mask = crypto.randomBytes(4);
    const masked = Buffer.alloc(data.length);
    for (let i = 0; i < data.length; ++i)
        masked[i] = data[i] ^ mask[i % 4];
    socket.write(Buffer.concat([header, mask, masked]));
}

function log(text) {
    send({event: 'logMessage', payload: {message: text}});
}

// The actions made, by context, with the controller each sits on.
const actions = new Map();
// Callers awaiting the next "didReceiveGlobalSettings", as the SDK's getGlobalSettings() does.
let globalSettingsWaiters = [];

function getGlobalSettings() {
    return new Promise((resolve) => {
        globalSettingsWaiters.push(resolve);
        send({event: 'getGlobalSettings', context: argument('-pluginUUID')});
    });
}

// The keyDowns answered so far, which picks the picture of the "image-only" mode.
let keyDowns = 0;
// When each keyDown came, in the "stamp" mode.
const stamps = [];

async function onKeyDown(message) {
    const payload = message.payload || {};
    const presses = ((payload.settings || {}).presses || 0) + 1;
    if (mode === 'image-only') {
        const pictures = manifest.FixturePictures || [redSquare];
        send({event: 'setImage', context: message.context, payload: {image: pictures[keyDowns++ % pictures.length]}});
        return;
    }
    send({event: 'setTitle', context: message.context, payload: {title: 'down ' + payload.state}});
    // For measuring one round trip alone.
    if (mode === 'title-only')
        return;
    send({event: 'setImage', context: message.context, payload: {image: redSquare}});
    send({event: 'setSettings', context: message.context, payload: Object.assign({}, payload.settings, {presses})});
    send({event: 'sendToPropertyInspector', context: message.context, payload: {presses}});
    const settings = await getGlobalSettings();
    log('global settings ' + JSON.stringify(settings));
    send({event: 'setGlobalSettings', context: argument('-pluginUUID'),
        payload: {presses: (settings.presses || 0) + 1}});
}

function onMessage(text) {
    const message = JSON.parse(text);
    const payload = message.payload || {};
    switch (message.event) {
    case 'willAppear':
        // The SDK makes a key action of a "Keypad" and a dial action of an "Encoder"; of any other source it makes
        // nothing, and every later event of that context finds no action.
        if (payload.controller !== 'Keypad' && payload.controller !== 'Encoder') {
            log('made nothing of ' + message.context + ' on ' + payload.controller);
            return;
        }
        actions.set(message.context, payload.controller);
        log('made ' + message.context + ' on ' + payload.controller);
        if (payload.controller === 'Encoder')
            send({event: 'setFeedback', context: message.context, payload: {title: 'dial', value: 0}});
        break;
    case 'willDisappear':
        actions.delete(message.context);
        break;
    case 'keyDown':
        if (mode === 'stamp') {
            stamps.push(process.hrtime.bigint().toString());
            log('down');
        } else if (actions.get(message.context) === 'Keypad')
            onKeyDown(message);
        break;
    case 'dialDown':
    case 'dialUp':
    case 'dialRotate':
        if (actions.get(message.context) !== 'Encoder')
            return;
        log(message.event + ' ' + message.context + ' on ' + payload.controller
            + (message.event === 'dialRotate' ? ' ticks ' + payload.ticks + ' pressed ' + payload.pressed : ''));
        break;
    case 'didReceiveGlobalSettings': {
        const waiters = globalSettingsWaiters;
        globalSettingsWaiters = [];
        for (const resolve of waiters)
            resolve(payload.settings || {});
        break;
    }
    case 'systemDidWakeUp':
        log(mode === 'stamp' ? 'stamps ' + JSON.stringify(stamps) : 'woke');
        break;
    case 'applicationDidLaunch':
        // The host sends it as it accepts the registration (for an application named running): only then is the
        // crash one of a registered plugin. Dead sooner, the process could not be told from a stranger's.
        if (mode === 'crash-after-register')
            process.kill(process.pid, 'SIGKILL');
        break;
    }
}

socket.on('connect', () => {
    const key = crypto.randomBytes(16).toString('base64');
    socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1:' + port + '\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
        + 'Sec-WebSocket-Key: ' + key + '\r\nSec-WebSocket-Version: 13\r\n\r\n');
});

socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    if (!open) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0)
            return;
        open = true;
        buffer = buffer.subarray(end + 4);
        send({event: argument('-registerEvent'), uuid: argument('-pluginUUID')});
        send({event: 'logMessage', payload: {message: JSON.stringify({
            argv: process.argv.slice(2), script: process.argv[1], cwd: process.cwd(), path: process.env.PATH,
            mode: mode})}});
    }
    for (;;) {
        if (buffer.length < 2)
            return;
        let length = buffer[1] & 127;
        let offset = 2;
        if (length === 126) {
            if (buffer.length < 4)
                return;
            length = buffer.readUInt16BE(2);
            offset = 4;
        } else if (length === 127) {
            if (buffer.length < 10)
                return;
            length = Number(buffer.readBigUInt64BE(2));
            offset = 10;
        }
        if (buffer.length < offset + length)
            return;
        const opcode = buffer[0] & 15;
        const payload = buffer.subarray(offset, offset + length);
        buffer = buffer.subarray(offset + length);
        if (opcode === 1)
            onMessage(payload.toString('utf8'));
        else if (opcode === 8)
            process.exit(0);
    }
});

socket.on('close', () => process.exit(0));
socket.on('error', () => process.exit(1));
