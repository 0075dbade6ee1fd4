<script>
// Appended to a copy of a report page (the page itself has no scripts): measures the laid-out page and puts
// one line per fault, or "ok", into a pre element for render.sh to read from Chromium's --dump-dom.
(function () {
    var faults = [];
    function fault(text) { faults.push(text); }
    var root = document.documentElement;
    if (root.scrollWidth > innerWidth)
        fault('page ' + root.scrollWidth + ' px wide in a window of ' + innerWidth);

    // Every section in page order, its heading, laid out, and nothing in it wider than the section: at
    // this width no table needs to scroll either.
    var sections = [
        ['ueberblick', 'Auf einen Blick'], ['inhalt', 'Inhalt'], ['herausforderungen', 'Herausforderungen'],
        ['zusammenfassung', 'Zusammenfassung'], ['verteilung', 'Verteilung'], ['jahre', 'Funde pro Jahr'],
        ['wochentage', 'Funde pro Wochentag'], ['monate', 'Funde pro Jahr und Monat'], ['kalender', 'Kalender'],
        ['kalendertage', 'Kalendertage: '], ['meilensteine', 'Meilensteine'],
        ['dt', 'Schwierigkeit und Gelände: '], ['cachetypen', 'Cachetypen'], ['behaelter', 'Behältergrößen'],
        ['laender', 'Länder und Regionen'], ['karten', 'Karten'], ['versteckmonate', 'Versteckmonate: '],
        ['besitzer', 'Besitzer mit den meisten Funden'], ['extreme', 'Extreme']];
    // The heading first, then the glance at the figures; the table of contents links every section after
    // it, in the page's order, each to a section that is there.
    var first = document.body.firstElementChild;
    if (!first || first.tagName !== 'H1')
        fault('the page opens with ' + (first ? first.tagName : 'nothing') + ', not its heading');
    var after = [];
    for (var e = document.getElementById('inhalt'); e && (e = e.nextElementSibling);)
        if (e.tagName === 'SECTION')
            after.push('#' + e.id);
    var links = Array.prototype.map.call(document.querySelectorAll('#inhalt a'),
                                         function (a) { return a.getAttribute('href'); });
    if (links.join(' ') !== after.join(' '))
        fault('inhalt: links ' + links.join(' ') + ', sections ' + after.join(' '));
    // The file's name and line count close the summary.
    var rows = Array.prototype.map.call(document.querySelectorAll('#zusammenfassung th'),
                                        function (th) { return th.textContent; });
    if (rows.slice(-2).join('|') !== 'Anzahl Zeilen|Datei')
        fault('zusammenfassung: ends with ' + rows.slice(-2).join(', '));
    // Dates in German form, nowhere as the export writes them.
    var iso = document.body.innerText.match(/\b\d{4}-\d{2}-\d{2}\b/);
    if (iso)
        fault('a date as ' + iso[0]);
    // Months too ("Mai 2000", not "2000-05"), where no name from the file stands: the glance and the
    // challenges' lists.
    document.querySelectorAll('#ueberblick, #herausforderungen p.note').forEach(function (e) {
        var month = e.innerText.match(/\b\d{4}-\d{2}\b/);
        if (month)
            fault('a month as ' + month[0]);
    });
    // Types, containers, countries and states in German: the export's English names only in the titles.
    var english = ['Traditional Cache', 'Multi-cache', 'Unknown Cache', 'Event Cache', 'Virtual Cache', 'Micro',
                   'Small', 'Regular', 'Large', 'Not chosen', 'Other', 'Germany', 'Austria', 'Switzerland',
                   'Netherlands', 'Denmark', 'Bavaria'];
    document.querySelectorAll('#cachetypen text, #behaelter text, #laender th, #laender td, ' +
                              '#herausforderungen p.note span').forEach(function (e) {
        var shown = Array.prototype.filter.call(e.childNodes, function (n) {
            return n.nodeType === 3 || n.tagName === 'BDI';
        }).map(function (n) { return n.textContent.replace(/[\u2068\u2069]/g, ''); }).join('');
        if (english.indexOf(shown) >= 0)
            fault('"' + shown + '" shown in English');
    });
    var bottom = 0;
    sections.forEach(function (s) {
        var section = document.getElementById(s[0]);
        if (!section)
            return fault(s[0] + ': missing');
        var h2 = section.querySelector('h2');
        if (!h2 || h2.textContent.indexOf(s[1]) !== 0)
            fault(s[0] + ': heading ' + (h2 ? '"' + h2.textContent + '"' : 'missing'));
        var box = section.getBoundingClientRect();
        if (box.height < 40 || box.top + scrollY < bottom)
            fault(s[0] + ': ' + Math.round(box.height) + ' px high at ' + Math.round(box.top + scrollY));
        bottom = box.bottom + scrollY;
        section.querySelectorAll('*').forEach(function (e) {
            if (e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0 && getComputedStyle(e).overflowX !== 'visible')
                fault(s[0] + ': ' + e.tagName + ' scrolls, ' + e.scrollWidth + ' px in ' + e.clientWidth);
            var r = e.getBoundingClientRect();
            if (r.width > 0 && (r.left < box.left - 1 || r.right > box.right + 1))
                fault(s[0] + ': ' + e.tagName + ' from ' + Math.round(r.left) + ' to ' + Math.round(r.right) +
                      ' px, outside the section');
        });
    });

    // A chart's texts inside its drawing and clear of each other.
    document.querySelectorAll('svg').forEach(function (svg) {
        var where = (svg.closest('section') || {}).id + ' ' + (svg.getAttribute('aria-label') || 'svg');
        var view = svg.viewBox.baseVal;
        var boxes = [];
        var toSvg = svg.getScreenCTM().inverse();
        svg.querySelectorAll('text').forEach(function (t) {
            // The box in the drawing's units, a rotated axis title's too.
            var local = t.getBBox(), m = toSvg.multiply(t.getScreenCTM()), xs = [], ys = [];
            [[0, 0], [1, 0], [0, 1], [1, 1]].forEach(function (c) {
                var p = new DOMPoint(local.x + c[0] * local.width, local.y + c[1] * local.height).matrixTransform(m);
                xs.push(p.x);
                ys.push(p.y);
            });
            var b = { x: Math.min.apply(null, xs), y: Math.min.apply(null, ys) };
            b.width = Math.max.apply(null, xs) - b.x;
            b.height = Math.max.apply(null, ys) - b.y;
            if (b.x < view.x - 0.5 || b.y < view.y - 0.5 || b.x + b.width > view.x + view.width + 0.5 ||
                b.y + b.height > view.y + view.height + 0.5)
                fault(where + ': "' + t.textContent + '" cut off');
            boxes.forEach(function (o) {
                if (b.x < o.b.x + o.b.width - 1 && o.b.x < b.x + b.width - 1 && b.y < o.b.y + o.b.height - 1 &&
                    o.b.y < b.y + b.height - 1)
                    fault(where + ': "' + t.textContent + '" overlaps "' + o.text + '"');
            });
            boxes.push({ b: b, text: t.textContent });
        });
    });

    // What is kept on one line or in one column stays there.
    document.querySelectorAll('.nw, .ms li').forEach(function (e) {
        if (e.getClientRects().length > 1)
            fault('"' + e.textContent + '" broken across lines or columns');
    });

    // The contents' numbers stand in front of their entries, in the entry's own column: an entry that fills
    // its column otherwise runs under the numbers of the next one.
    var entries = Array.prototype.map.call(document.querySelectorAll('#inhalt li'), function (e) {
        return { b: e.getBoundingClientRect(), text: e.textContent };
    });
    entries.forEach(function (a) {
        entries.forEach(function (o) {
            if (o.b.left > a.b.left && o.b.top < a.b.bottom && a.b.top < o.b.bottom && o.b.left - a.b.right < 30)
                fault('contents: "' + a.text + '" runs under the number of "' + o.text + '"');
        });
    });

    // The grids shaded: the D/T table's 81 squares (none, and "keine" in their place, for an export without
    // ratings) and the hidden months in more than one colour where their finds differ, and a month without
    // finds unlike one with.
    function colours(cells) {
        var seen = {};
        cells.forEach(function (c) { seen[getComputedStyle(c).backgroundColor] = true; });
        return Object.keys(seen);
    }
    var dt = Array.prototype.slice.call(document.querySelectorAll('#dt td'));
    var dtNone = !document.querySelector('#dt table') && /keine/.test(document.querySelector('#dt').textContent);
    if (dt.length !== (dtNone ? 0 : 81))
        fault('dt: ' + dt.length + ' squares');
    var dtCounts = {};
    dt.forEach(function (c) { dtCounts[c.textContent] = true; });
    if (Object.keys(dtCounts).length > 1 && colours(dt).length < 2)
        fault('dt: one colour for ' + Object.keys(dtCounts).length + ' different counts');
    var hidden = Array.prototype.slice.call(document.querySelectorAll('#versteckmonate td[title]'));
    var found = hidden.filter(function (c) { return c.title.indexOf('kein Fund') < 0; });
    var none = hidden.filter(function (c) { return c.title.indexOf('kein Fund') >= 0; });
    if (found.length && none.length && colours(found).concat(colours(none)).length !== colours(hidden).length)
        fault('versteckmonate: months with and without finds in the same colour');

    // Bars of some width, and each challenge with its bar.
    document.querySelectorAll('#cachetypen rect.b, #behaelter rect.b').forEach(function (r) {
        if (!(r.getBoundingClientRect().width >= 1))
            fault('bar of ' + r.getBoundingClientRect().width + ' px');
    });
    var challenges = document.querySelectorAll('#herausforderungen h3.challenge').length;
    var challengeBars = document.querySelectorAll('#herausforderungen svg rect.b').length;
    if (challenges < 3 || challengeBars !== challenges)
        fault('herausforderungen: ' + challenges + ' challenges, ' + challengeBars + ' bars');

    // The maps drawn: each some 300 px wide at least, land in a colour unlike the sea, every find's dot or
    // density square inside its map, and on the world map the countries with finds unlike those without. An
    // export without countries has no world map but "keine" in its place.
    var maps = document.querySelectorAll('#karten svg.map');
    var world = document.querySelector('#karten svg.map[aria-label^="Weltkarte"]');
    if (!world && !/Welt\s*keine/.test(document.querySelector('#karten').textContent))
        fault('karten: neither a world map nor "keine"');
    if (maps.length < (world ? 2 : 1))
        fault('karten: ' + maps.length + ' maps');
    maps.forEach(function (svg) {
        var where = 'karten ' + svg.getAttribute('aria-label');
        var box = svg.getBoundingClientRect();
        if (box.width < 300 || box.height < 100)
            fault(where + ': ' + Math.round(box.width) + ' x ' + Math.round(box.height) + ' px');
        var sea = getComputedStyle(svg.querySelector('.sea')).fill;
        var land = svg.querySelectorAll('.land path');
        if (!land.length || getComputedStyle(land[0]).fill === sea)
            fault(where + ': no land drawn');
        var water = svg.querySelector('.sea').getBoundingClientRect();
        svg.querySelectorAll('.dot circle, .den rect').forEach(function (d) {
            var r = d.getBoundingClientRect(), x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (x < water.left || x > water.right || y < water.top || y > water.bottom)
                fault(where + ': a find outside its map');
        });
    });
    var shaded = Array.prototype.slice.call(document.querySelectorAll('#karten .land path')).filter(function (p) {
        var t = p.querySelector('title');
        return t && t.textContent.indexOf('keine Funde') < 0;
    });
    var named = world && /Funde in (\d+)/.exec(world.getAttribute('aria-label'));
    if (world && (!named || shaded.length < +named[1]))
        fault('karten: ' + shaded.length + ' countries shaded, the world map names ' + (named ? named[1] : 'none'));
    else if (shaded.length && getComputedStyle(shaded[0]).fill ===
             getComputedStyle(document.querySelector('#karten .land path.h0')).fill)
        fault('karten: a country with finds in the colour of those without');
    // A bidi override from the file ends with its name: in a <bdi>, or in a drawing's text between U+2068 and
    // U+2069.
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (var node; (node = walker.nextNode());) {
        var text = node.nodeValue;
        if (text.indexOf('\u202e') < 0)
            continue;
        var inSvg = node.parentElement.closest('svg');
        if (inSvg ? !/^\u2068[^]*\u2069$/.test(text) : !node.parentElement.closest('bdi'))
            fault('"' + text.slice(0, 30) + '" not isolated in ' + node.parentElement.tagName);
    }

    var pre = document.createElement('pre');
    pre.id = 'probe';
    pre.textContent = faults.length ? faults.join(String.fromCharCode(10)) : 'ok';
    document.body.appendChild(pre);
})();
</script>
