-- A new player's save. @OBJECT_HOST@ and @GP_...@ are filled in from the build's settings.

INSERT INTO configuration (name, value) VALUES ('version', '1.2.2');

-- The catalogue: id, name, kind word of the object address, family, price, depend, new, social
-- login only, and a new player's state (1 selected, 3 locked, 4 unavailable, 6 owned, 7 buyable,
-- 8 bought in the platform's store).
CREATE TEMP TABLE catalogue (id, name, kind, family, price, depend, new_product, facebook_only,
                             status);
INSERT INTO catalogue VALUES
    (1, 'Classic World', 'world', 0, 0, 0, 0, 0, 6),
    (11, 'Day & Night Mode', 'mode', 0, 10000, 0, 0, 0, 3),
    (12, 'Weather Mode', 'mode', 0, 25000, 11, 0, 0, 3),
    (21, 'Maxi Star', 'power', 0, 5000, 0, 0, 0, 3),
    (22, 'Power Star', 'power', 0, 15000, 21, 0, 0, 3),
    (23, 'Ultra Star', 'power', 0, 30000, 22, 0, 0, 3),
    (24, 'Nitro Star', 'power', 0, 50000, 23, 0, 0, 3),
    (31, 'Maxi Shield', 'power', 0, 6000, 0, 0, 0, 3),
    (32, 'Power Shield', 'power', 0, 18000, 31, 0, 0, 3),
    (33, 'Ultra Shield', 'power', 0, 35000, 32, 0, 0, 3),
    (34, 'Nitro Shield', 'power', 0, 55000, 33, 0, 0, 3),
    (41, 'Maxi Cloak', 'power', 0, 7000, 0, 0, 0, 3),
    (42, 'Power Cloak', 'power', 0, 20000, 41, 0, 0, 3),
    (43, 'Ultra Cloak', 'power', 0, 40000, 42, 0, 0, 3),
    (44, 'Nitro Cloak', 'power', 0, 60000, 43, 0, 0, 3),
    (51, 'Maxi Magnet', 'power', 0, 10000, 0, 0, 0, 3),
    (52, 'Power Magnet', 'power', 0, 20000, 51, 0, 0, 3),
    (53, 'Ultra Magnet', 'power', 0, 40000, 52, 0, 0, 3),
    (54, 'Nitro Magnet', 'power', 0, 80000, 53, 0, 0, 3),
    (61, 'Maxi Life', 'power', 0, 5000, 0, 0, 0, 3),
    (62, 'Power Life', 'power', 0, 10000, 61, 0, 0, 3),
    (63, 'Ultra Life', 'power', 0, 20000, 62, 0, 0, 3),
    (64, 'Nitro Life', 'power', 0, 40000, 63, 0, 0, 3),
    (91, 'Saving Boost', 'consumable', 1, 500, 0, 0, 0, 7),
    (92, 'Fast Repair', 'consumable', 1, 1000, 0, 0, 0, 7),
    (93, 'Magnetic Start', 'consumable', 1, 500, 0, 1, 0, 7),
    (94, 'Protected Start', 'consumable', 1, 500, 0, 1, 0, 7),
    (95, 'Invisible Start', 'consumable', 1, 500, 0, 1, 0, 4),
    (101, 'Small Coin Pack', 'pack', 5, 35000, 0, 0, 0, 8),
    (102, 'Medium Coin Pack', 'pack', 5, 75000, 0, 0, 0, 8),
    (103, 'Large Coin Pack', 'pack', 5, 155000, 0, 0, 0, 8),
    (104, 'Maxi Coin Pack', 'pack', 5, 300000, 0, 0, 0, 8),
    (105, 'Super Coin Pack', 'pack', 5, 600000, 0, 0, 0, 8),
    (106, 'Ultra Coin Pack', 'pack', 5, 1200000, 0, 0, 0, 8),
    (107, 'Jumbo Coin Pack', 'pack', 5, 3000000, 0, 0, 0, 8),
    (201, 'Zibbo', 'pilot', 0, 0, 0, 0, 0, 1),
    (202, 'Agnes', 'pilot', 0, 5000, 0, 0, 0, 3),
    (203, 'Fred', 'pilot', 0, 0, 0, 0, 1, 3),
    (204, 'Rudi', 'pilot', 0, 5000, 0, 0, 0, 3);

INSERT INTO store (id, name, facebook_id, family, price, depend, new_product, facebook_only)
    SELECT id, name, 'http://@OBJECT_HOST@/objects/' || kind || printf('%03d', id), family,
           price, depend, new_product, facebook_only
    FROM catalogue;
INSERT INTO store_status (id, status) SELECT id, status FROM catalogue;
DROP TABLE catalogue;

CREATE TEMP TABLE world (level, name, price, new_level);
INSERT INTO world VALUES
    (1, 'Bounce Hills', 25000, 0),
    (2, 'Comb Plains', 25000, 0),
    (3, 'Gemstone Desert', 25000, 0),
    (4, 'Mushroom Moor', 25000, 0),
    (5, 'Bubble Jungle', 50000, 0),
    (6, 'Jelly Valley', 50000, 0),
    (7, 'Puff Woods', 50000, 0),
    (8, 'Talon Deeps', 100000, 0),
    (9, 'Horn Peaks', 100000, 0),
    (10, 'Aura Forest', 100000, 0),
    (11, 'Snail Pinewood', 100000, 0),
    (12, 'Caterpillar Marsh', 100000, 0),
    (13, 'Yetibourg', 100000, 0),
    (14, 'Hug Mounts', 100000, 1),
    (15, 'Butterfly Valley', 100000, 1);

INSERT INTO levels (id, world_id, level_id, name, facebook_id, price, new_level)
    SELECT level, 1, level, name, 'http://@OBJECT_HOST@/objects/level' || printf('%03d', level),
           price, new_level
    FROM world;
INSERT INTO levels_status (id, world_id, level_id, status, crystals)
    SELECT level, 1, level, level = 1, 0 FROM world;
DROP TABLE world;

CREATE TEMP TABLE awards (id, identifier, points, hidden, repeatable, googleplay);
INSERT INTO awards VALUES
    (1, 'untouchable', 5, 0, 1, '@GP_untouchable@'),
    (2, 'adarkescape', 5, 0, 1, '@GP_adarkescape@'),
    (3, 'rainbreak', 5, 0, 0, '@GP_rainbreak@'),
    (4, 'myprecious', 10, 0, 1, '@GP_myprecious@'),
    (5, 'niceandslow', 25, 0, 1, '@GP_niceandslow@'),
    (6, 'fastandzibbus', 10, 1, 1, '@GP_fastandzibbus@'),
    (7, 'mirage', 5, 0, 0, '@GP_mirage@'),
    (8, 'goldrush', 15, 0, 1, '@GP_goldrush@'),
    (9, 'thesurvivor', 10, 1, 1, '@GP_thesurvivor@'),
    (10, 'starpower', 5, 0, 0, '@GP_starpower@'),
    (11, 'nowbeatthis', 5, 0, 1, '@GP_nowbeatthis@'),
    (12, 'aroundtheworld', 20, 0, 0, '@GP_aroundtheworld@'),
    (13, 'therealzibbo', 10, 0, 0, '@GP_therealzibbo@'),
    (14, 'almost', 10, 1, 1, '@GP_almost@'),
    (15, 'welcometothejungle', 5, 0, 0, '@GP_welcometothejungle@'),
    (16, 'blinddate', 15, 1, 1, '@GP_blinddate@'),
    (17, 'crystallator', 20, 0, 0, '@GP_crystallator@'),
    (18, 'farfaraway', 5, 0, 1, '@GP_farfaraway@'),
    (19, 'unstoppable', 10, 0, 1, '@GP_unstoppable@'),
    (20, 'rocketman', 5, 0, 1, '@GP_rocketman@'),
    (21, 'nocturnalcreature', 5, 1, 0, '@GP_nocturnalcreature@'),
    (22, 'slightlymad', 15, 0, 1, '@GP_slightlymad@'),
    (23, 'mistic', 10, 0, 0, '@GP_mistic@'),
    (24, 'unappreciatedchampion', 5, 0, 1, '@GP_unappreciatedchampion@'),
    (25, 'starmaster', 10, 0, 0, '@GP_starmaster@'),
    (26, 'juggernaut', 10, 0, 0, '@GP_juggernaut@'),
    (27, 'theunseen', 15, 0, 0, '@GP_theunseen@'),
    (28, 'shopping', 5, 0, 0, '@GP_shopping@'),
    (29, 'empowered', 15, 0, 0, '@GP_empowered@'),
    (30, 'thebigbang', 20, 1, 1, '@GP_thebigbang@'),
    (31, 'medic', 15, 0, 0, '@GP_medic@'),
    (32, 'iceman', 15, 0, 0, '@GP_iceman@'),
    (33, 'pyromaniac', 15, 0, 0, '@GP_pyromaniac@'),
    (34, 'twolittlebirds', 5, 0, 0, '@GP_twolittlebirds@'),
    (35, 'theclan', 20, 0, 1, '@GP_theclan@'),
    (36, 'magnetic', 10, 0, 0, '@GP_magnetic@'),
    (37, 'lifekeeper', 10, 0, 0, '@GP_lifekeeper@');

INSERT INTO achievements (id, points, achievement_identifier, gamecenter_identifier,
                          googleplay_identifier, facebook_identifier, isHidden, isRepeatable)
    SELECT id, points, identifier, 'com.mossquay.wobbletrek.achievement.' || identifier,
           googleplay, 'http://@OBJECT_HOST@/achievements/' || identifier, hidden, repeatable
    FROM awards;
INSERT INTO achievements_status (id, percentComplete, isCompleted) SELECT id, 0, 0 FROM awards;
DROP TABLE awards;

-- The social deals; "tellafriend" is not offered.
INSERT INTO social (name, type, status, price, last_deal) VALUES
    ('zazozirur', 0, 0, 250, 0),
    ('shareonfacebook', 0, 0, 250, 0),
    ('tweetaboutus', 0, 0, 250, 0),
    ('followontwitter', 0, 0, 250, 0),
    ('likeonfacebook', 0, 0, 250, 0),
    ('stayintouch', 0, 0, 250, 0),
    ('watchvideo', 1, 0, 500, 0),
    ('downloadapp', 1, 0, 1000, 0);
