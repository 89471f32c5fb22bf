// The page as it is sent: without its comments and indentation, which are for
// its readers here (node cmake/ShortenPage.mjs IN OUT). The markup has no
// element whose white space shows.
import fs from 'node:fs';

const [from, to] = process.argv.slice(2);
const page = fs.readFileSync(from, 'utf8')
  .replace(/<!--[\s\S]*?-->/g, '')
  .replace(/<style>[\s\S]*?<\/style>/g, (style) => style.replace(/\/\*[\s\S]*?\*\//g, ''))
  .replace(/\n\s+/g, '\n');
fs.writeFileSync(to, page);
