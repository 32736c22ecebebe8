// Just enough of a document for a panel to build its elements in node:
// elements with attributes, classes, data, children, text and click
// listeners. installFakeDom() makes it the global document.

class FakeNode {}

class FakeElement extends FakeNode {
    constructor(tag) {
        super();
        this.tagName = tag.toUpperCase();
        this.className = '';
        this.dataset = {};
        this.attributes = new Map();
        this.children = [];  // elements and texts
        this.listeners = {};
    }

    setAttribute(name, value) { this.attributes.set(name, String(value)); }
    getAttribute(name) { return this.attributes.has(name) ? this.attributes.get(name) : null; }
    removeAttribute(name) { this.attributes.delete(name); }
    get id() { return this.getAttribute('id') || ''; }

    append(...nodes) { this.children.push(...nodes); }
    replaceChildren(...nodes) { this.children = nodes; }
    get textContent() {
        return this.children.map((c) => (typeof c === 'string' ? c : c.textContent)).join('');
    }
    set textContent(text) { this.children = [String(text)]; }

    addEventListener(type, fn) { (this.listeners[type] = this.listeners[type] || []).push(fn); }
    click() {
        for (const fn of this.listeners.click || [])
            fn({type: 'click', target: this});
    }

    // Every element below this one, depth first, that passes test.
    findAll(test) {
        const found = [];
        for (const c of this.children) {
            if (typeof c === 'string')
                continue;
            if (test(c))
                found.push(c);
            found.push(...c.findAll(test));
        }
        return found;
    }
}

export function installFakeDom() {
    globalThis.Node = FakeNode;
    globalThis.document = {createElement: (tag) => new FakeElement(tag)};
}
