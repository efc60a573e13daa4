#!/usr/bin/env node
// Turns the states-10m.json topology of the us-atlas package into
// states.json: the rings of the 48 contiguous states as [lon, lat] pairs,
// keyed by the state's name in capitals. Run once by hand:
//
//   cd /tmp && npm pack us-atlas && tar xzf us-atlas-*.tgz
//   node assets/map/convert_states.js /tmp/package/states-10m.json > assets/map/states.json
//
// Arcs are rounded and thinned before they are stitched into rings, so a
// border shared by two states stays the very same line in both.
'use strict';
const fs = require('fs');

const kLeftOut = new Set([
  'Alaska', 'Hawaii', 'American Samoa', 'Guam', 'Commonwealth of the Northern Mariana Islands',
  'Puerto Rico', 'United States Virgin Islands',
]);
// The capital's district was carved out of Maryland; on a map of this size
// it is part of it.
const kJoinedTo = {'District of Columbia': 'Maryland'};
const kDecimals = 2;  // about a kilometre; a map pixel is ten or more

const source = process.argv[2];
if (!source) {
  console.error('usage: convert_states.js states-10m.json > states.json');
  process.exit(2);
}
const topology = JSON.parse(fs.readFileSync(source, 'utf8'));
const [sx, sy] = topology.transform.scale;
const [tx, ty] = topology.transform.translate;
const round = (v) => Math.round(v * 10 ** kDecimals) / 10 ** kDecimals;

const arcs = topology.arcs.map((arc) => {
  let x = 0, y = 0;
  const points = [];
  for (const [dx, dy] of arc) {
    x += dx;
    y += dy;
    const p = [round(x * sx + tx), round(y * sy + ty)];
    const last = points[points.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) points.push(p);
  }
  return points;
});

function ring(indexes) {
  const points = [];
  for (const index of indexes) {
    const arc = index >= 0 ? arcs[index] : arcs[~index].slice().reverse();
    for (const p of arc) {
      const last = points[points.length - 1];
      if (!last || last[0] !== p[0] || last[1] !== p[1]) points.push(p);
    }
  }
  const first = points[0], last = points[points.length - 1];
  if (points.length > 1 && first[0] === last[0] && first[1] === last[1]) points.pop();
  return points;
}

const states = {};
for (const geometry of topology.objects.states.geometries) {
  const name = geometry.properties.name;
  if (kLeftOut.has(name)) continue;
  const key = (kJoinedTo[name] || name).toUpperCase();
  const polygons = geometry.type === 'Polygon' ? [geometry.arcs] : geometry.arcs;
  const rings = states[key] || (states[key] = []);
  for (const polygon of polygons) {
    for (const indexes of polygon) {
      const points = ring(indexes);
      if (points.length >= 3) rings.push(points);
    }
  }
}

const names = Object.keys(states).sort();
if (names.length !== 48) {
  console.error(`expected the 48 contiguous states, found ${names.length}`);
  process.exit(1);
}
const lines = names.map((name) =>
  `    ${JSON.stringify(name)}: [\n` +
  states[name].map((r) => `      ${JSON.stringify(r)}`).join(',\n') + '\n    ]');
process.stdout.write(
  '{\n  "source": "us-atlas 3.0.1 states-10m.json (US Census Bureau cartographic boundaries, 2017)",\n' +
  '  "states": {\n' + lines.join(',\n') + '\n  }\n}\n');
