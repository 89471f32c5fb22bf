// Debian's nginx serving a site with the configuration docs/web.md gives
// (its fenced nginx block), on a free loopback port, in a folder of its own:
// for the server's test and the web bench.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const BROTLI_MODULE = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';

// The documented server block, with its listen and root put to Port and Site.
export function documentedServer(docs, site, port) {
  const block = fs.readFileSync(docs, 'utf8').match(/```nginx\n([\s\S]*?)```/);
  if (!block) throw new Error(`no nginx block in ${docs}`);
  let listened = false;
  const lines = block[1].split('\n').flatMap((line) => {
    if (!/^\s*listen\s/.test(line)) return [line];
    if (listened) return [];
    listened = true;
    return [`    listen 127.0.0.1:${port};`];
  });
  const server = lines.join('\n').replace(/^(\s*root\s+)[^;]+;/m, `$1${path.resolve(site)};`);
  if (!listened || !server.includes(path.resolve(site))) throw new Error('the block has no listen or root');
  return server;
}

async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

async function answers(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
}

// Nginx on Site; bytes() reads what it has sent so far, request by request.
export async function startNginx({ nginx = '/usr/sbin/nginx', site, docs }) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kibu-nginx-'));
  const port = await freePort();
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((what) => `    ${what}_temp_path ${folder}/${what};`).join('\n');
  fs.writeFileSync(path.join(folder, 'nginx.conf'), `load_module ${BROTLI_MODULE};
daemon off;
master_process off;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log warn;
events { worker_connections 64; }
http {
    log_format sent '$request_uri $status $bytes_sent';
    access_log ${folder}/access.log sent;
${temp}
${documentedServer(docs, site, port)}
}
`);
  const server = spawn(nginx, ['-p', folder, '-e', `${folder}/error.log`, '-c', `${folder}/nginx.conf`],
    { stdio: ['ignore', 'inherit', 'inherit'] });
  let exited = null;
  server.on('exit', (code) => { exited = code; });
  for (let tries = 0; !(await answers(port)); ++tries) {
    if (exited !== null || tries > 100) {
      const log = fs.existsSync(`${folder}/error.log`) ? fs.readFileSync(`${folder}/error.log`, 'utf8') : '';
      server.kill();
      throw new Error(`nginx did not start (exit ${exited}): ${log}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    sent() {
      const log = path.join(folder, 'access.log');
      if (!fs.existsSync(log)) return [];
      return fs.readFileSync(log, 'utf8').trim().split('\n').filter(Boolean).map((line) => {
        const [uri, status, bytes] = line.split(' ');
        return { uri, status: Number(status), bytes: Number(bytes) };
      });
    },
    async stop() {
      if (exited === null) {
        const gone = new Promise((resolve) => server.on('exit', resolve));
        server.kill('SIGQUIT');
        await gone;
      }
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}
