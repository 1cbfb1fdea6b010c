#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers of container documents (tests/fuzz/corpus/proplist, padproject
and settings).

An encoder of the serialised document of its own, kept apart from the C++ one: a handful of valid
documents, from the empty one to the shapes of a project file and of the settings value; Ferncliff's
project file; and the settings values of both programs, each after the settings fuzzer's byte that
chooses the stated length.
Run it again after changing it; the files are committed.
"""
import os
import struct

INT, TEXT, TEXTLIST, INT64, TABLE, BLOB = 1, 2, 3, 4, 5, 6


def entry(kind, name, data, flag=0):
    name = name.encode()
    return struct.pack('<BBII', kind, flag, len(name), len(data)) + name + data


def document(items):
    body = b''.join(items)
    return struct.pack('<iii', 1, len(items), len(body)) + body


def table(rows, cols, cells):
    body = b''.join(cells)
    return struct.pack('<iii', rows, cols, len(body)) + body


def text_list(entries):
    if not entries:
        return b'\0\0'
    return b''.join(text.encode() + bytes([(tag + 1) & 0xFF, 0]) for text, tag in entries) + b'\0'


def i32(value):
    return struct.pack('<i', value)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'proplist')
    sites = [('Altavista', 'Submit-OK', '', 5), ('Technorati', 'Submit-Error', 'Time out', 0),
             ('Exalead', '', '', 3)]
    site_cells = []
    for name, state, message, rank in sites:
        site_cells += [entry(TEXT, 'szname', name.encode()), entry(TEXT, 'szstate', state.encode()),
                       entry(TEXT, 'szerrormsg', message.encode()), entry(INT, 'rank', i32(rank))]
    link = [entry(TEXT, 'm_szlink', b'http://example.org/links.html'), entry(TEXT, 'm_szlinktext', b'Links'),
            entry(TEXT, 'm_szdescript', b''), entry(INT, 'm_pagerank', i32(4)), entry(INT, 'm_pagetraffic', i32(0)),
            entry(INT, 'm_addtime', i32(1200000000)), entry(TEXT, 'm_status', b'OK'),
            entry(TEXT, 'm_contactname', b''), entry(TEXT, 'm_email', b'web@example.org'),
            entry(TEXT, 'm_ip', b'192.0.2.7'), entry(INT, 'm_hits', i32(12))]
    docs = {
        'empty': document([]),
        'rank': document([entry(INT, 'rank', i32(5))]),
        'texts': document([entry(TEXT, 'm_email', b'me@example.org'), entry(TEXT, '', b''),
                           entry(TEXT, 'raw', b'a\0b', flag=1), entry(TEXT, 'utf8', 'h\u00e9llo'.encode())]),
        'scalars': document([entry(INT64, 'big', struct.pack('<q', -2)), entry(BLOB, 'blob', bytes(range(16))),
                             entry(BLOB, 'none', b''), entry(INT, 'short', b'\x07\x01', flag=1)]),
        'textlist': document([entry(TEXTLIST, 'words', text_list([('a', 0), ('bc', 2), ('', 200)])),
                              entry(TEXTLIST, 'empty', text_list([]))]),
        'nested': document([entry(TABLE, 't', table(1, 3, [
            entry(INT64, 'wide', struct.pack('<q', 1 << 40)), entry(BLOB, 'b', b'\1\2'),
            entry(TABLE, 'inner', table(2, 1, [entry(INT, 'x', i32(1)), entry(TEXT, 'y', b'z')]))]))]),
        'project': document([entry(TABLE, 'm_searchengine', table(len(sites), 4, site_cells)),
                             entry(INT, 'm_searchengine_count', i32(len(sites))),
                             entry(TEXT, 'm_szurl', b'http://www.example.org/'), entry(TEXT, 'm_title', b'Example'),
                             entry(TABLE, 'linkme', table(1, 11, link)), entry(INT, 'm_link_count_me', i32(1))]),
        'project-new': document([entry(TABLE, 'm_searchengine', table(0, 4, [])),
                                 entry(INT, 'm_searchengine_count', i32(0)),
                                 entry(TABLE, 'linkme', table(0, 11, [])), entry(INT, 'm_link_count_me', i32(0))]),
        'settings': document([entry(TEXT, 'qmkuserfile', b'/home/user/site.qmk'),
                              entry(BLOB, 'linkme_column_width', b''.join(i32(w) for w in range(80, 112))),
                              entry(BLOB, 'm_column_width', b''.join(i32(w) for w in range(100, 132)))]),
    }
    write(folder, docs)

    pad_sites = [('10000apps', 'Submit-OK', '', 2), ('2haveit', 'Submit-Error', 'Time out', 4),
                 ('unknown site', '', '', 1)]
    pad_cells = []
    for name, state, message, rank in pad_sites:
        pad_cells += [entry(TEXT, 'szname', name.encode()), entry(TEXT, 'szstate', state.encode()),
                      entry(TEXT, 'szerrormsg', message.encode()), entry(INT, 'rank', i32(rank))]
    widths = entry(BLOB, 'm_column_width', b''.join(i32(w) for w in (200, 80, 60, 120)))
    write(os.path.join(os.path.dirname(folder), 'padproject'), {
        'project': document([entry(TABLE, 'm_searchengine', table(len(pad_sites), 4, pad_cells)),
                             entry(INT, 'm_searchengine_count', i32(len(pad_sites))),
                             entry(TEXT, 'm_title', b'Example Tool'), entry(TEXT, 'm_email', b'me@example.org'),
                             entry(TEXT, 'm_longdescript', 'caf\u00e9 \xe9'.encode('latin-1')), widths]),
        'project-new': document([entry(TABLE, 'm_searchengine', table(0, 4, [])),
                                 entry(INT, 'm_searchengine_count', i32(0))]),
    })
    write(os.path.join(os.path.dirname(folder), 'settings'), {
        'quillmark': b'\1' + docs['settings'],
        'ferncliff': b'\1' + document([entry(TEXT, 'userfile', b'/home/user/tool.PAD')]),
        'short-length': b'\0' + document([entry(TEXT, 'userfile', 'caf\xe9'.encode('latin-1'))]),
    })


def write(folder, docs):
    os.makedirs(folder, exist_ok=True)
    for name, data in docs.items():
        with open(os.path.join(folder, name + '.bin'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
