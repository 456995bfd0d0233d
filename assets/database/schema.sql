-- The layout of the save: twelve tables. Progress lives in the *_status tables beside the
-- catalogues, so that an upgrade can rebuild a catalogue without touching what was earned.

CREATE TABLE configuration (
    name TEXT PRIMARY KEY NOT NULL,
    value
);

CREATE TABLE statistics (
    event_id TEXT PRIMARY KEY NOT NULL,
    amount NUMERIC NOT NULL DEFAULT 0,
    last_update INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE scores (
    id INTEGER PRIMARY KEY,
    name TEXT,
    type TEXT,
    value NUMERIC
);

CREATE TABLE levels (
    id INTEGER PRIMARY KEY NOT NULL,
    world_id INTEGER NOT NULL DEFAULT 0,
    level_id INTEGER NOT NULL DEFAULT 0,
    name CHAR NOT NULL UNIQUE,
    facebook_id CHAR NOT NULL UNIQUE,
    price INTEGER NOT NULL DEFAULT (0),
    new_level INTEGER NOT NULL DEFAULT (0),
    UNIQUE (world_id, level_id)
);

CREATE TABLE levels_status (
    id INTEGER PRIMARY KEY NOT NULL,
    world_id INTEGER NOT NULL DEFAULT (0),
    level_id INTEGER NOT NULL DEFAULT (0),
    status INTEGER NOT NULL DEFAULT (0),
    crystals INTEGER NOT NULL DEFAULT (0)
);

CREATE TABLE store (
    id INTEGER PRIMARY KEY NOT NULL,
    name CHAR NOT NULL UNIQUE,
    facebook_id CHAR NOT NULL UNIQUE,
    family INTEGER DEFAULT (0),
    price INTEGER DEFAULT (0),
    depend INTEGER NOT NULL DEFAULT (0),
    new_product INTEGER NOT NULL DEFAULT (0),
    facebook_only INTEGER NOT NULL DEFAULT (0)
);

CREATE TABLE store_status (
    id INTEGER PRIMARY KEY NOT NULL,
    status INTEGER DEFAULT (0)
);

CREATE TABLE achievements (
    id INTEGER PRIMARY KEY NOT NULL,
    points INTEGER NOT NULL DEFAULT (0),
    achievement_identifier CHAR NOT NULL UNIQUE,
    gamecenter_identifier CHAR NOT NULL UNIQUE,
    googleplay_identifier CHAR NOT NULL UNIQUE,
    facebook_identifier CHAR NOT NULL UNIQUE,
    isHidden INTEGER NOT NULL DEFAULT (0),
    isRepeatable INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE achievements_status (
    id INTEGER PRIMARY KEY NOT NULL,
    percentComplete INTEGER NOT NULL DEFAULT (0),
    isCompleted INTEGER NOT NULL DEFAULT (0)
);

CREATE TABLE inapp (
    id INTEGER PRIMARY KEY,
    state TEXT,
    productIdentifier TEXT,
    originalTransactionIdentifier TEXT,
    originalDate TEXT,
    receipt TEXT,
    transactionIdentifier TEXT,
    date TEXT,
    timestamp INTEGER
);

CREATE TABLE social (
    id INTEGER PRIMARY KEY,
    name TEXT,
    type INTEGER NOT NULL DEFAULT (0),
    status INTEGER DEFAULT 0,
    price INTEGER DEFAULT 0,
    last_deal INTEGER DEFAULT 0
);

CREATE TABLE notifications (
    id TEXT PRIMARY KEY NOT NULL,
    name TEXT,
    value TEXT,
    timestamp INTEGER
);
