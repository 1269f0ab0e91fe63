// The floor of a plugin's round trip: this Node.js process plays the application's end of the plugin protocol for
// the tests' Node.js plugin, another Node.js process, on a WebSocket of the loopback interface. It sends the plugin
// the same "willAppear" and prints "ready" once the plugin made its action; then for each line on its standard input
// it sends the same "keyDown" text, times until the plugin's "setImage" answer has come in whole, prints
// {"ms": n, "replyBytes": n} as a line and sends the "keyUp" (which the plugin does not answer). So the rounds of the
// floor can be taken in turn with the application's, under the same conditions. It ends with its standard input.
//   node floorhost.js <plugin.js> <plugin folder> <willAppear file> <keyDown file> <keyUp file>
'use strict';
const net = require('net');
const crypto = require('crypto');
const fs = require('fs');
const childProcess = require('child_process');

const [pluginScript, pluginFolder, appearFile, downFile, upFile] = process.argv.slice(2);
const [willAppear, keyDown, keyUp] = [appearFile, downFile, upFile].map((file) => fs.readFileSync(file, 'utf8'));

// A server's frame: not masked.
function frame(text) {
    const data = Buffer.from(text);
    let header;
    if (data.length < 126) {
        header = Buffer.from([0x81, data.length]);
    } else if (data.length < 65536) {
        header = Buffer.from([0x81, 126, 0, 0]);
        header.writeUInt16BE(data.length, 2);
    } else {
        header = Buffer.alloc(10);
        header[0] = 0x81;
        header[1] = 127;
        header.writeBigUInt64BE(BigInt(data.length), 2);
    }
    return Buffer.concat([header, data]);
}

let sentAt = 0n;
let plugin;

function finish() {
    plugin.kill();
    process.exit(0);
}

const server = net.createServer((socket) => {
    socket.setNoDelay(true);
    let buffer = Buffer.alloc(0);
    let open = false;
    const onMessage = (text) => {
        const message = JSON.parse(text);
        if (message.event === 'registerPlugin') {
            socket.write(frame(willAppear));
        } else if (message.event === 'logMessage' && message.payload.message.startsWith('made ')) {
            process.stdout.write('ready\n');
            let pending = '';
            process.stdin.on('data', (chunk) => {
                pending += chunk.toString();
                for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                    pending = pending.slice(end + 1);
                    sentAt = process.hrtime.bigint();
                    socket.write(frame(keyDown));
                }
            });
            process.stdin.on('end', finish);
        } else if (message.event === 'setImage') {
            const ms = Number(process.hrtime.bigint() - sentAt) / 1e6;
            process.stdout.write(JSON.stringify({ms, replyBytes: Buffer.byteLength(text)}) + '\n');
            socket.write(frame(keyUp));
        }
    };
    socket.on('data', (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        if (!open) {
            const end = buffer.indexOf('\r\n\r\n');
            if (end < 0)
                return;
            const key = /Sec-WebSocket-Key: *(\S+)/i.exec(buffer.subarray(0, end).toString())[1];
            const accept = crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11')
                .digest('base64');
            socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                + 'Sec-WebSocket-Accept: ' + accept + '\r\n\r\n');
            open = true;
            buffer = buffer.subarray(end + 4);
        }
        // A client's frames: masked.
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
            if (buffer.length < offset + 4 + length)
                return;
            const mask = buffer.subarray(offset, offset + 4);
            const payload = Buffer.from(buffer.subarray(offset + 4, offset + 4 + length));
            buffer = buffer.subarray(offset + 4 + length);
            for (let i = 0; i < payload.length; ++i)
                payload[i] ^= mask[i % 4];
            onMessage(payload.toString('utf8'));
        }
    });
});

server.listen(0, '127.0.0.1', () => {
    plugin = childProcess.spawn(process.execPath,
        [pluginScript, '-port', String(server.address().port), '-pluginUUID', 'FLOOR', '-registerEvent',
            'registerPlugin', '-info', '{}'],
        {cwd: pluginFolder, stdio: 'ignore'});
    plugin.on('exit', () => process.exit(1));
});
// A benchmark that stopped reading leaves no process behind.
setTimeout(() => process.exit(2), 600000);
