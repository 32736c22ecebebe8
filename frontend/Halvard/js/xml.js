// XML text to a small element tree and back. It reads what the device
// templates and the engine's answers are made of (a byte-order mark, the
// declaration, comments, elements, attributes, text and the five named and
// numbered character references) and keeps attribute order and white space,
// so a document written back reads like the one that came in. It knows
// nothing of what the elements mean.

export class XmlError extends Error {}

export class XmlElement {
    constructor(name, attributes = []) {
        this.name = name;
        this.attributes = attributes;  // [[name, value], ...] in document order
        this.children = [];            // XmlElement or text (string)
    }

    has(name) {
        return this.attributes.some((a) => a[0] === name);
    }

    // The attribute's text; '' when the element has none, as the engine reads it.
    get(name) {
        const found = this.attributes.find((a) => a[0] === name);
        return found ? found[1] : '';
    }

    set(name, value) {
        const found = this.attributes.find((a) => a[0] === name);
        if (found)
            found[1] = String(value);
        else
            this.attributes.push([name, String(value)]);
        return this;
    }

    remove(name) {
        this.attributes = this.attributes.filter((a) => a[0] !== name);
        return this;
    }

    elements(name) {
        return this.children.filter((c) => c instanceof XmlElement && (name === undefined || c.name === name));
    }

    // The first child element with this name (and, when given, this "name" attribute).
    child(name, nameAttribute) {
        return this.elements(name).find((e) => nameAttribute === undefined || e.get('name') === nameAttribute) || null;
    }

    // Drops the child elements (the text between them stays).
    removeElements() {
        this.children = this.children.filter((c) => !(c instanceof XmlElement));
    }

    append(child) {
        this.children.push(child);
        return child;
    }

    // Every element below this one, in document order.
    *descendants() {
        for (const c of this.children) {
            if (c instanceof XmlElement) {
                yield c;
                yield* c.descendants();
            }
        }
    }

    clone() {
        const copy = new XmlElement(this.name, this.attributes.map((a) => [a[0], a[1]]));
        copy.children = this.children.map((c) => (c instanceof XmlElement ? c.clone() : c));
        return copy;
    }
}

const NAMED = {lt: '<', gt: '>', amp: '&', quot: '"', apos: "'"};

function decode(text, where) {
    return text.replace(/&([^;&\s]*);?/g, (whole, ref) => {
        if (!whole.endsWith(';'))
            throw new XmlError(`unterminated character reference at ${where}`);
        if (Object.prototype.hasOwnProperty.call(NAMED, ref))
            return NAMED[ref];
        const n = /^#x[0-9a-fA-F]+$/.test(ref) ? parseInt(ref.slice(2), 16)
            : /^#[0-9]+$/.test(ref) ? parseInt(ref.slice(1), 10) : NaN;
        if (!(n >= 1 && n <= 0x10FFFF))
            throw new XmlError(`unknown character reference &${ref}; at ${where}`);
        return String.fromCodePoint(n);
    });
}

const NAME = /[A-Za-z_:\u00C0-\uFFFF][-A-Za-z0-9_:.\u00B7\u00C0-\uFFFF]*/y;

// The root element of an XML text; throws XmlError when the text is no
// well-formed document.
export function parseXml(text) {
    let at = 0;
    const s = String(text);
    if (s.charCodeAt(0) === 0xFEFF)
        at = 1;
    const fail = (what) => { throw new XmlError(`${what} at character ${at}`); };
    const skipSpace = () => {
        while (at < s.length && /\s/.test(s[at]))
            ++at;
    };
    const name = () => {
        NAME.lastIndex = at;
        const m = NAME.exec(s);
        if (!m)
            fail('a name was expected');
        at += m[0].length;
        return m[0];
    };
    const skipUntil = (end) => {
        const found = s.indexOf(end, at);
        if (found < 0)
            fail(`missing ${end}`);
        at = found + end.length;
    };
    // Declarations, processing instructions, comments and white space.
    const misc = () => {
        for (;;) {
            skipSpace();
            if (s.startsWith('<?', at))
                skipUntil('?>');
            else if (s.startsWith('<!--', at))
                skipUntil('-->');
            else if (s.startsWith('<!DOCTYPE', at))
                fail('document types are not read');
            else
                return;
        }
    };

    misc();
    if (s[at] !== '<')
        fail('the root element was expected');
    const stack = [];
    let root = null;
    while (at < s.length) {
        if (s[at] === '<') {
            if (s.startsWith('<!--', at)) {
                skipUntil('-->');
            } else if (s.startsWith('<![CDATA[', at)) {
                const start = at + 9;
                skipUntil(']]>');
                if (!stack.length)
                    fail('text outside the root element');
                stack[stack.length - 1].append(s.slice(start, at - 3));
            } else if (s.startsWith('<?', at)) {
                skipUntil('?>');
            } else if (s[at + 1] === '/') {
                at += 2;
                const closing = name();
                skipSpace();
                if (s[at] !== '>')
                    fail('">" was expected');
                ++at;
                const open = stack.pop();
                if (!open || open.name !== closing)
                    fail(`</${closing}> does not close ${open ? '<' + open.name + '>' : 'anything'}`);
                if (!stack.length)
                    break;
            } else {
                ++at;
                if (root && !stack.length)
                    fail('a second root element');
                const element = new XmlElement(name());
                for (;;) {
                    const before = at;
                    skipSpace();
                    if (s[at] === '/' || s[at] === '>')
                        break;
                    if (before === at)
                        fail('white space was expected between attributes');
                    const attribute = name();
                    skipSpace();
                    if (s[at] !== '=')
                        fail('"=" was expected');
                    ++at;
                    skipSpace();
                    const quote = s[at];
                    if (quote !== '"' && quote !== "'")
                        fail('a quoted value was expected');
                    const end = s.indexOf(quote, at + 1);
                    if (end < 0)
                        fail('unterminated attribute value');
                    const raw = s.slice(at + 1, end);
                    if (raw.includes('<'))
                        fail('"<" inside an attribute value');
                    if (element.has(attribute))
                        fail(`attribute ${attribute} given twice`);
                    element.attributes.push([attribute, decode(raw.replace(/[\t\n\r]/g, ' '), at)]);
                    at = end + 1;
                }
                if (stack.length)
                    stack[stack.length - 1].append(element);
                else
                    root = element;
                if (s[at] === '/') {
                    if (s[at + 1] !== '>')
                        fail('"/>" was expected');
                    at += 2;
                    if (!stack.length)
                        break;
                } else {
                    ++at;
                    stack.push(element);
                }
            }
        } else {
            const end = s.indexOf('<', at);
            const raw = s.slice(at, end < 0 ? s.length : end);
            if (!stack.length)
                fail('text outside the root element');
            stack[stack.length - 1].append(decode(raw, at));
            at = end < 0 ? s.length : end;
        }
    }
    if (!root || stack.length)
        fail('the document ends inside an element');
    misc();
    if (at < s.length)
        fail('content after the root element');
    return root;
}

function escapeAttribute(value) {
    return value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
        .replace(/\t/g, '&#9;').replace(/\n/g, '&#10;').replace(/\r/g, '&#13;');
}

function escapeText(value) {
    return value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// The element as XML text (no declaration).
export function serializeXml(element) {
    const attributes = element.attributes.map((a) => ` ${a[0]}="${escapeAttribute(a[1])}"`).join('');
    if (!element.children.length)
        return `<${element.name}${attributes}/>`;
    const inner = element.children.map((c) => (c instanceof XmlElement ? serializeXml(c) : escapeText(c))).join('');
    return `<${element.name}${attributes}>${inner}</${element.name}>`;
}
