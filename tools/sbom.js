#!/usr/bin/env node
'use strict';
// Writes the bill of materials of one download as an SPDX 2.3 JSON document on standard output:
// the program, each library bundled into it as tools/stack.pins pins it (the Debian source
// package it is built from, its upstream version and licence), and the compiler's runtime linked
// into it as the build machine's Debian packages had it (--runtime, written by tools/package).
// Nothing in it is typed here: the versions come from those files and the command line, the time
// from SOURCE_DATE_EPOCH (the commit's), so that the same commit gives the same document.
//   SOURCE_DATE_EPOCH=SECONDS node tools/sbom.js --pins=tools/stack.pins --name=DOWNLOAD
//       --program=issue-report --version=0.1.0 --file=PATH/issue-report[.exe] [--commit=SHA]
//       [--runtime=FILE] [--licence=LICENSE]
// --licence names the program's own licence text, whose title gives its SPDX identifier.

const crypto = require('node:crypto');
const fs = require('node:fs');

// Reads the pins file: one library a line, "component debian-source debian-version
// upstream-version spdx-licence", with # comments. Throws naming the faulty line.
function readPins(file) {
  const pins = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((raw, index) => {
    const line = raw.replace(/#.*/, '').trim();
    if (line === '') return;
    const fields = line.split(/\s+/);
    if (fields.length !== 5) {
      throw new Error(`${file}:${index + 1}: want 5 fields (component debian-source ` +
        `debian-version upstream-version spdx-licence), found ${fields.length}`);
    }
    const [component, source, debianVersion, upstreamVersion, licence] = fields;
    pins.push({component, source, debianVersion, upstreamVersion, licence});
  });
  if (pins.length === 0) throw new Error(`${file}: no libraries pinned`);
  return pins;
}

// Reads the runtime file: one library a line, "component debian-package package-version
// architecture debian-source source-version spdx-licence", where the licence is the rest of the
// line. Throws naming the faulty line.
function readRuntime(file) {
  const libraries = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((raw, index) => {
    const line = raw.replace(/#.*/, '').trim();
    if (line === '') return;
    const fields = line.split(/\s+/);
    if (fields.length < 7) {
      throw new Error(`${file}:${index + 1}: want 7 fields or more (component debian-package ` +
        `package-version architecture debian-source source-version spdx-licence), found ` +
        `${fields.length}`);
    }
    const [component, binary, binaryVersion, architecture, source, debianVersion] = fields;
    libraries.push({component, binary, binaryVersion, architecture, source, debianVersion,
      licence: fields.slice(6).join(' ')});
  });
  return libraries;
}

// The upstream part of a Debian version: without the epoch and the Debian revision.
function upstreamOf(debianVersion) {
  return debianVersion.replace(/^\d+:/, '').replace(/-[^-]*$/, '');
}

// An SPDX element id from a name: letters, digits, '.' and '-' only.
function spdxId(kind, name) {
  return `SPDXRef-${kind}-${name.replace(/[^A-Za-z0-9.-]/g, '-')}`;
}

// The package of one pinned library: where its source is kept (snapshot.debian.org keeps every
// version that Debian ever published) and its package URL.
function libraryPackage(pin) {
  const version = encodeURIComponent(pin.debianVersion);
  return {
    SPDXID: spdxId('Package', pin.component),
    name: pin.component,
    versionInfo: pin.upstreamVersion,
    supplier: 'Organization: Debian',
    downloadLocation: `https://snapshot.debian.org/package/${pin.source}/${version}/`,
    sourceInfo: `built from Debian's source package ${pin.source} ${pin.debianVersion}, ` +
      'with Debian\'s patches applied',
    filesAnalyzed: false,
    licenseConcluded: pin.licence,
    licenseDeclared: pin.licence,
    copyrightText: 'NOASSERTION',
    primaryPackagePurpose: 'LIBRARY',
    externalRefs: [{
      referenceCategory: 'PACKAGE-MANAGER',
      referenceType: 'purl',
      referenceLocator: `pkg:deb/debian/${pin.source}@${version}?arch=source`,
    }],
  };
}

// The package of one runtime library: the Debian binary package it was linked from, and the
// source package that built it.
function runtimePackage(library) {
  const version = encodeURIComponent(library.debianVersion);
  const binaryVersion = encodeURIComponent(library.binaryVersion);
  return {
    SPDXID: spdxId('Package', library.component),
    name: library.component,
    versionInfo: upstreamOf(library.binaryVersion),
    supplier: 'Organization: Debian',
    downloadLocation: `https://snapshot.debian.org/package/${library.source}/${version}/`,
    sourceInfo: `linked in from Debian's binary package ${library.binary} ` +
      `${library.binaryVersion}, built from Debian's source package ${library.source} ` +
      `${library.debianVersion}`,
    filesAnalyzed: false,
    licenseConcluded: library.licence,
    licenseDeclared: library.licence,
    copyrightText: 'NOASSERTION',
    primaryPackagePurpose: 'LIBRARY',
    externalRefs: [{
      referenceCategory: 'PACKAGE-MANAGER',
      referenceType: 'purl',
      referenceLocator: `pkg:deb/debian/${encodeURIComponent(library.binary)}@${binaryVersion}` +
        `?arch=${library.architecture}`,
    }],
  };
}

// The SPDX identifiers of the licence texts that the program may carry, by their title line.
const kLicenceTitles = new Map([['MIT License', 'MIT']]);

// Reads the program's licence file: its SPDX identifier, from its title line, and its copyright
// lines. Throws for a text whose title is not known.
function readLicence(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').map((line) => line.trim());
  const title = lines.find((line) => line !== '');
  const id = kLicenceTitles.get(title);
  if (!id) throw new Error(`${file}: not a licence text known here (title "${title}")`);
  const copyright = lines.filter((line) => line.startsWith('Copyright '));
  if (copyright.length === 0) throw new Error(`${file}: no copyright line`);
  return {id, copyright: copyright.join('\n')};
}

function programPackage(options) {
  const licence = options.licence ? readLicence(options.licence) : null;
  const digest = crypto.createHash('sha256').update(fs.readFileSync(options.file)).digest('hex');
  return {
    SPDXID: spdxId('Package', options.program),
    name: options.program,
    versionInfo: options.version,
    downloadLocation: 'NOASSERTION',
    ...(options.commit ? {sourceInfo: `built from commit ${options.commit}`} : {}),
    filesAnalyzed: false,
    checksums: [{algorithm: 'SHA256', checksumValue: digest}],
    licenseConcluded: licence ? licence.id : 'NOASSERTION',
    licenseDeclared: licence ? licence.id : 'NOASSERTION',
    copyrightText: licence ? licence.copyright : 'NOASSERTION',
    primaryPackagePurpose: 'APPLICATION',
  };
}

// Returns the document as an object.
function billOfMaterials(options, pins, seconds, runtime = []) {
  const program = programPackage(options);
  const libraries = [...pins.map(libraryPackage), ...runtime.map(runtimePackage)];
  const relationships = [
    {spdxElementId: 'SPDXRef-DOCUMENT', relationshipType: 'DESCRIBES',
      relatedSpdxElement: program.SPDXID},
    ...libraries.map((library) => ({spdxElementId: program.SPDXID, relationshipType: 'CONTAINS',
      relatedSpdxElement: library.SPDXID})),
  ];
  // Unique for each distinct build, and the same for the same one.
  const identity = crypto.createHash('sha256')
      .update(JSON.stringify([options.name, program, libraries])).digest('hex');
  return {
    spdxVersion: 'SPDX-2.3',
    dataLicense: 'CC0-1.0',
    SPDXID: 'SPDXRef-DOCUMENT',
    name: options.name,
    documentNamespace: `https://issue-report.invalid/spdx/${options.name}-${identity}`,
    creationInfo: {
      created: new Date(seconds * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
      creators: ['Tool: issue-report-tools-sbom.js'],
    },
    packages: [program, ...libraries],
    relationships,
  };
}

function parseOptions(args) {
  const options = {};
  for (const arg of args) {
    const match = /^--(pins|name|program|version|file|commit|runtime|licence)=(.+)$/.exec(arg);
    if (!match) throw new Error(`unknown argument: ${arg}`);
    options[match[1]] = match[2];
  }
  for (const name of ['pins', 'name', 'program', 'version', 'file']) {
    if (!options[name]) throw new Error(`--${name}= is missing`);
  }
  return options;
}

if (require.main === module) {
  try {
    const options = parseOptions(process.argv.slice(2));
    const seconds = Number(process.env.SOURCE_DATE_EPOCH);
    if (!/^\d+$/.test(process.env.SOURCE_DATE_EPOCH ?? '')) {
      throw new Error('SOURCE_DATE_EPOCH (seconds) is not set');
    }
    const runtime = options.runtime ? readRuntime(options.runtime) : [];
    const document = billOfMaterials(options, readPins(options.pins), seconds, runtime);
    process.stdout.write(`${JSON.stringify(document, null, 2)}\n`);
  } catch (err) {
    console.error(`sbom: ${err.message}`);
    process.exit(1);
  }
}

module.exports = {readPins, readRuntime, readLicence, billOfMaterials};
